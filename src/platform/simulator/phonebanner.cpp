/*
 * Draws a dark rounded notification with a title and wrapped text as a child of the key window's
 * phone screen. showBanner dismisses a visible banner of the same name, builds and fills the new
 * one and then starts its countdown. The end of the countdown and a mouse release both lead to
 * dismiss, which hides the widget at once and leaves its deletion to the event loop. No list of
 * banners is kept: current looks them up by object name among the screen's children.
 */
#include "platform/simulator/phonebanner.h"

#include "platform/automation/automationwidgets.h"
#include "platform/ui/phonescreen.h"
#include "platform/ui/phonewindow.h"
#include "platform/ui/uifont.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

PhoneBanner::PhoneBanner(const QString& name, QWidget* screen)
    : QWidget(screen), m_pTitleLabel(new QLabel(this)), m_pTextLabel(new QLabel(this))
{
    setObjectName(name);
    setAttribute(Qt::WA_TranslucentBackground);
    setGeometry(kMargin, kMargin, PhoneScreen::kWidth - 2 * kMargin, kHeight);

    m_pTitleLabel->setObjectName(name + u"Title"_s);
    m_pTitleLabel->setFont(UIFont::boldSystemFontOfSize(13));
    m_pTitleLabel->setStyleSheet(u"color: white; background: transparent;"_s);
    m_pTitleLabel->setGeometry(12, 6, width() - 24, 18);

    m_pTextLabel->setObjectName(name + u"Text"_s);
    m_pTextLabel->setFont(UIFont::systemFontOfSize(12));
    m_pTextLabel->setStyleSheet(u"color: white; background: transparent;"_s);
    m_pTextLabel->setWordWrap(true);
    m_pTextLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The title ends at 6 + 18 = 24, so the text starts at 25; 78 - 29 = 49 high, it ends 4 above
    // the banner's lower edge.
    m_pTextLabel->setGeometry(12, 25, width() - 24, kHeight - 29);

    m_timer.setSingleShot(true);
    m_timer.setInterval(kShowMs);
    connect(&m_timer, &QTimer::timeout, this, &PhoneBanner::dismiss);
}

PhoneBanner* PhoneBanner::current(const QString& name)
{
    PhoneWindow* window = PhoneWindow::keyWindow();
    if (!window)
        return nullptr;
    // A dismissed banner stays a child of the screen until the event loop deletes it, so without
    // the visibility test it could still be found by its name.
    for (auto* banner : window->screen()->findChildren<PhoneBanner*>(name, Qt::FindDirectChildrenOnly))
        if (banner->isVisible())
            return banner;
    return nullptr;
}

PhoneBanner* PhoneBanner::showBanner(const QString& name, const QString& title, const QString& text, Secrecy secrecy)
{
    PhoneWindow* window = PhoneWindow::keyWindow();
    if (!window)
        return nullptr;
    if (PhoneBanner* old = current(name))
        old->dismiss();
    auto* banner = new PhoneBanner(name, window->screen());
    banner->m_pTitleLabel->setText(title);
    banner->m_pTextLabel->setText(text);
    if (secrecy == Secrecy::Secret) {
        // The box stays out of screenshots, its text out of the tree.
        banner->setProperty(AutomationWidgets::kSecretProperty, true);
        banner->m_pTextLabel->setProperty(AutomationWidgets::kSecretProperty, true);
    }
    banner->show();
    banner->raise();
    banner->m_timer.start();
    return banner;
}

QString PhoneBanner::title() const
{
    return m_pTitleLabel->text();
}

QString PhoneBanner::text() const
{
    return m_pTextLabel->text();
}

void PhoneBanner::dismiss()
{
    m_timer.stop();
    hide();
    // Deferred because dismiss can run inside the banner's own mouse or timer handler, where a
    // direct delete would destroy the object in use.
    deleteLater();
}

void PhoneBanner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p.fillPath(path, QColor(30, 30, 30, 230));
}

void PhoneBanner::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    dismiss();
}
