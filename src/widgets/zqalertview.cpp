/*
 * Builds, places, fades and closes a modal alert over the phone screen. The public constructors
 * end in build(), which makes the title, the scrolling message and the buttons; show() then lays
 * them out for the current screen height and starts the fade-in. A tap goes through pressed() to
 * dismissAnimated(), whose fade-out ends in the handler set up by buildFrame(), where the alert
 * schedules its own deletion. m_bDismissing is set once and never cleared, so a closing alert
 * ignores further taps, dismissals and show() calls.
 */
#include "widgets/zqalertview.h"

#include "platform/ui/phonescreen.h"
#include "platform/ui/phonewindow.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uifont.h"
#include "platform/ui/uiimage.h"
#include "widgets/overlayinput.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace {
constexpr int kBackgroundX = 18;
constexpr int kBackgroundWidth = 284;
constexpr int kPadding = 12;
constexpr int kTitleHeight = 24;
constexpr int kButtonGap = 5;
constexpr int kBottomPadding = 15;
constexpr int kMessageMaxMargin = 152;
const QColor kMessageColor(79, 82, 87);

QWidget* phoneScreen()
{
    PhoneWindow* window = PhoneWindow::keyWindow();
    return window ? window->screen() : nullptr;
}
} // namespace

ZQAlertView::ZQAlertView(const QString& first, const QString& second, const QString& message)
    : ZQAlertView(first, second, QString(), QString(), message, nullptr)
{
}

// The third string changes meaning with the number of arguments: the message here and in the
// three-argument form, the title with five, the third button's title with six.
ZQAlertView::ZQAlertView(const QString& first, const QString& second, const QString& message,
                         ZQAlertViewDelegate* delegate)
    : ZQAlertView(first, second, QString(), QString(), message, delegate)
{
}

ZQAlertView::ZQAlertView(const QString& first, const QString& second, const QString& title, const QString& message,
                         ZQAlertViewDelegate* delegate)
    : ZQAlertView(first, second, QString(), title, message, delegate)
{
}

ZQAlertView::ZQAlertView(const QString& first, const QString& second, const QString& third, const QString& title,
                         const QString& message, ZQAlertViewDelegate* delegate)
    : QWidget(phoneScreen()), m_titleString(title), m_myMessage(message), m_callBackDelegate(delegate)
{
    setObjectName(u"alertView"_s);
    build(first, second, third);
}

// The labels and the message area stay null here, so a subclass must override layoutAlert, whose
// base version needs them.
ZQAlertView::ZQAlertView(OwnContent, ZQAlertViewDelegate* delegate)
    : QWidget(phoneScreen()), m_callBackDelegate(delegate)
{
    setObjectName(u"alertView"_s);
    buildFrame();
}

ZQAlertView::~ZQAlertView() = default;

void ZQAlertView::buildFrame()
{
    // An explicit hide keeps the alert from appearing together with its parent before show() is
    // called.
    QWidget::setVisible(false);
    setFocusPolicy(Qt::StrongFocus);
    m_pFade = new WidgetFade(this, kFadeMs);
    connect(m_pFade, &WidgetFade::finished, this, [this] {
        // The signal comes at the end of the fade-in too, and only the fade-out may close the
        // alert. Deletion waits for the event loop because the emitting WidgetFade is a child of
        // the alert; it also requires that the alert was made with new.
        if (m_bDismissing) {
            QWidget::hide();
            deleteLater();
        }
    });
}

void ZQAlertView::build(const QString& first, const QString& second, const QString& third)
{
    buildFrame();

    // Only the label gets the default title; titleString() still returns the empty string.
    m_pTitleLabel = new QLabel(m_titleString.isEmpty() ? u"温馨提示"_s : m_titleString, this);
    m_pTitleLabel->setObjectName(u"alertTitle"_s);
    // Titles and messages often come from the server: shown as text, never as markup.
    m_pTitleLabel->setTextFormat(Qt::PlainText);
    m_pTitleLabel->setFont(UIFont::systemFontOfSize(16));
    m_pTitleLabel->setAlignment(Qt::AlignCenter);
    QPalette titlePalette = m_pTitleLabel->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::black);
    m_pTitleLabel->setPalette(titlePalette);

    m_pMessageArea = new QScrollArea(this);
    m_pMessageArea->setObjectName(u"alertMessageArea"_s);
    m_pMessageArea->setFrameShape(QFrame::NoFrame);
    m_pMessageArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pMessageArea->setWidgetResizable(false);
    m_pMessageArea->setAttribute(Qt::WA_TranslucentBackground);
    m_pMessageArea->viewport()->setAutoFillBackground(false);
    m_pMessageArea->setAutoFillBackground(false);
    m_pMessageLabel = new QLabel;
    m_pMessageLabel->setObjectName(u"alertMessage"_s);
    m_pMessageLabel->setTextFormat(Qt::PlainText);
    m_pMessageLabel->setText(m_myMessage);
    m_pMessageLabel->setFont(UIFont::systemFontOfSize(17));
    m_pMessageLabel->setAlignment(Qt::AlignCenter);
    m_pMessageLabel->setWordWrap(true);
    m_pMessageLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    m_pMessageLabel->setAutoFillBackground(false);
    QPalette messagePalette = m_pMessageLabel->palette();
    messagePalette.setColor(QPalette::WindowText, kMessageColor);
    m_pMessageLabel->setPalette(messagePalette);
    m_pMessageArea->setWidget(m_pMessageLabel);

    const UIImage buttonImage = UIImage::imageNamed(u"common_btn_alertViewBtn.png"_s);
    const UIImage stretched =
        buttonImage.isNull() ? buttonImage : buttonImage.resizableImageWithCapInsets(0, 10, 0, 10);
    const QString titles[3] = {first, second, third};
    UIButton** slots[3] = {&m_pFirstButton, &m_pSecondButton, &m_pThirdButton};
    for (int i = 0; i < 3; ++i) {
        // A skipped slot keeps its null pointer and the others keep their index: with an empty
        // first title, the second button still reports 1.
        if (titles[i].isEmpty())
            continue;
        auto* b = new UIButton(this);
        b->setObjectName(u"alertButton%1"_s.arg(i));
        b->setBackgroundImage(stretched);
        b->setTitle(titles[i]);
        b->setTitleColor(Qt::black);
        b->setTitleFont(UIFont::boldSystemFontOfSize(16));
        connect(b, &UIButton::tapped, this, [this, i] { pressed(i); });
        *slots[i] = b;
    }
}

UIButton* ZQAlertView::button(int index) const
{
    switch (index) {
    case 0: return m_pFirstButton;
    case 1: return m_pSecondButton;
    case 2: return m_pThirdButton;
    default: return nullptr;
    }
}

void ZQAlertView::layoutAlert()
{
    const QWidget* host = parentWidget();
    const int screenHeight = host ? host->height() : PhoneScreen::height();
    resize(PhoneScreen::kWidth, screenHeight);

    const int messageWidth = kBackgroundWidth - 2 * kPadding;
    const int needed = m_myMessage.isEmpty() ? 0 : m_pMessageLabel->heightForWidth(messageWidth);
    // qBound needs a maximum no smaller than its minimum, so on a very low screen the limit is
    // kMessageMinHeight. On a screen 480 high it is 480 - 152 = 328.
    const int maxHeight = qMax(kMessageMinHeight, screenHeight - kMessageMaxMargin);
    const int messageHeight = qBound(kMessageMinHeight, needed, maxHeight);
    const bool scrolls = needed > messageHeight;
    m_pMessageArea->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // The scroll bar takes its width from the label. The narrower label may wrap into more lines,
    // so its height is asked for again; it is at least messageHeight, which keeps a short message
    // centred.
    const int labelWidth = scrolls ? messageWidth - m_pMessageArea->verticalScrollBar()->sizeHint().width() : messageWidth;
    m_pMessageLabel->resize(labelWidth, qMax(messageHeight, m_pMessageLabel->heightForWidth(labelWidth)));

    // The fixed parts add up to 97, so a message at the minimum of 55 gives a card 152 high, and
    // on a screen 480 high its top is (480 - 152) / 2 = 164.
    const int totalHeight = kPadding + kTitleHeight + kButtonGap + messageHeight + kButtonGap + kButtonHeight + kBottomPadding;
    const int top = qMax(0, (screenHeight - totalHeight) / 2);
    m_background = QRect(kBackgroundX, top, kBackgroundWidth, totalHeight);
    m_pTitleLabel->setGeometry(kBackgroundX + kPadding, top + kPadding, messageWidth, kTitleHeight);
    const int messageTop = top + kPadding + kTitleHeight + kButtonGap;
    m_pMessageArea->setGeometry(kBackgroundX + kPadding, messageTop, messageWidth, messageHeight);

    // One button in the middle, two side by side (the lower index left),
    // three narrower ones in a row.
    QList<UIButton*> shown;
    for (UIButton* b : {m_pFirstButton, m_pSecondButton, m_pThirdButton}) {
        if (b)
            shown << b;
    }
    const int buttonTop = messageTop + messageHeight + kButtonGap;
    // The positions are fixed for a card from x 18 to 302: two buttons span 50 to 153 and 167 to
    // 270, leaving 32 on either side.
    if (shown.size() == 1) {
        shown[0]->setGeometry(108, buttonTop, kButtonWidth, kButtonHeight);
    } else if (shown.size() == 2) {
        shown[0]->setGeometry(50, buttonTop, kButtonWidth, kButtonHeight);
        shown[1]->setGeometry(167, buttonTop, kButtonWidth, kButtonHeight);
    } else if (shown.size() == 3) {
        const int xs[3] = {38, 122, 206};
        for (int i = 0; i < 3; ++i)
            shown[i]->setGeometry(xs[i], buttonTop, kThreeButtonWidth, kButtonHeight);
    }
}

// QWidget::show is not virtual, so a call through a QWidget pointer skips this layout and fade.
void ZQAlertView::show()
{
    if (m_bDismissing)
        return;
    // The alert may have been made while there was no phone window. setParent hides a widget, so
    // it has to come before setVisible.
    if (!parentWidget()) {
        if (QWidget* host = phoneScreen())
            setParent(host);
    }
    layoutAlert();
    move(0, 0);
    QWidget::setVisible(true);
    raise();
    setFocus(Qt::OtherFocusReason);
    m_pFade->start(0.0, 1.0);
}

void ZQAlertView::dismissAnimated(bool animated)
{
    if (m_bDismissing)
        return;
    m_bDismissing = true;
    for (UIButton* b : {m_pFirstButton, m_pSecondButton, m_pThirdButton}) {
        if (b)
            b->setEnabled(false);
    }
    if (!animated || !isVisible()) {
        QWidget::hide();
        deleteLater();
        return;
    }
    // Starting from the current opacity avoids a jump when the alert is closed during its fade-in,
    // for example from 0.4 down to 0.
    m_pFade->start(m_pFade->opacity(), 0.0);
}

void ZQAlertView::pressed(int index)
{
    if (m_bDismissing)
        return;
    // The alert is marked as closing before the delegate runs, so a dismissAnimated call from the
    // delegate does nothing.
    dismissAnimated(true);
    if (ZQAlertViewDelegate* d = m_callBackDelegate.get())
        d->clickButtonAtIndex(index);
    if (ZQAlertViewDelegate* d = m_callBackDelegate.get())
        d->ZQAlertViewClickedButtonAtIndex(this, index);
}

void ZQAlertView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 110));
    const UIImage bg = UIImage::imageNamed(u"common_img_alertViewBG.png"_s);
    if (!bg.isNull()) {
        bg.stretchableImageWithLeftCapWidth(0, 20).drawInRect(p, m_background);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(250, 250, 250));
    p.setPen(QColor(195, 61, 36));
    // The half-unit inset keeps the one-unit outline wholly inside m_background.
    p.drawRoundedRect(QRectF(m_background).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

bool ZQAlertView::event(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (OverlayInput::isPointerOrTouch(type) || type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        // Nothing below the alert takes touches or keys while it is up.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}
