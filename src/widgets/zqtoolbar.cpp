/*
 * Draws a bar with a cancel button on the left and a confirm button on the right, and passes their
 * taps on. Each tap goes first to the delegate, if there is one, and then out as a signal, so a
 * screen can use either way. layoutItems places both buttons from the current sizes and runs again
 * after each change of the bar's or the confirm button's size.
 */
#include "widgets/zqtoolbar.h"

#include "platform/ui/phonescreen.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uifont.h"
#include "platform/ui/uiimage.h"
#include "widgets/zqbarbuttonitem.h"

#include <QLinearGradient>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {
constexpr int kItemMargin = 6;
} // namespace

ZQToolbar::ZQToolbar(ZQToolbarDelegate* delegate, QWidget* parent)
    : QWidget(parent),
      m_delegate(delegate),
      m_pCancelButton(new ZQBarButtonItem(u"取消"_s, this)),
      m_pConfirmButton(new UIButton(this))
{
    setObjectName(u"toolbar"_s);
    m_pCancelButton->setObjectName(u"toolbarCancel"_s);
    m_pConfirmButton->setObjectName(u"toolbarConfirm"_s);
    m_pConfirmButton->setBackgroundImage(UIImage::imageNamed(u"common_btn_blueRoundedRect.png"_s));
    m_pConfirmButton->setTitle(u"确定"_s);
    m_pConfirmButton->setTitleFont(UIFont::boldSystemFontOfSize(13));
    m_pConfirmButton->setTitleColor(Qt::white);
    m_pConfirmButton->setTitleShadowColor(Qt::black);
    m_pConfirmButton->setTitleShadowOffset(QPointF(1, -1));
    m_pConfirmButton->resize(49, 29);

    connect(m_pCancelButton, &QAbstractButton::clicked, this, [this] {
        if (ZQToolbarDelegate* d = m_delegate.get())
            d->ZQToolbarCancel(this);
        Q_EMIT cancelTapped();
    });
    connect(m_pConfirmButton, &UIButton::tapped, this, [this] {
        if (ZQToolbarDelegate* d = m_delegate.get())
            d->ZQToolbarConfirm(this);
        Q_EMIT confirmTapped();
    });
    resize(PhoneScreen::kWidth, kHeight);
    // A resize event for a widget that is not visible waits until it is shown, so the buttons are
    // placed here directly.
    layoutItems();
}

void ZQToolbar::setConfirmButtonSize(const QSize& size)
{
    m_pConfirmButton->resize(size);
    layoutItems();
}

// The cancel button takes the size its title asks for, while the confirm button keeps the size it
// was given: at 49 by 29 in a bar 44 high it lies 55 from the right edge at y 7.
void ZQToolbar::layoutItems()
{
    const QSize c = m_pCancelButton->sizeHint();
    m_pCancelButton->setGeometry(kItemMargin, (height() - c.height()) / 2, c.width(), c.height());
    const QSize b = m_pConfirmButton->size();
    m_pConfirmButton->move(width() - kItemMargin - b.width(), (height() - b.height()) / 2);
}

void ZQToolbar::resizeEvent(QResizeEvent*)
{
    layoutItems();
}

void ZQToolbar::paintEvent(QPaintEvent*)
{
    // Black translucent: the screen shows through a little.
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(60, 60, 60, 200));
    g.setColorAt(0.5, QColor(20, 20, 20, 200));
    g.setColorAt(1, QColor(0, 0, 0, 210));
    p.fillRect(rect(), g);
    // A faint light line along the top edge, painted last so that it lies over the gradient.
    p.fillRect(QRect(0, 0, width(), 1), QColor(255, 255, 255, 40));
}
