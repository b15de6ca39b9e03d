/*
 * Shows a short "sent" notice that fades in, fades out and then deletes itself. showAnimation
 * starts the chain, and the end of each fade triggers the next step. Once the fade-out has
 * finished the object is gone, so a caller must not go on using its pointer.
 */
#include "screens/receive/shake/payeeshakepopview.h"

#include "platform/ui/uifont.h"
#include "platform/ui/uiimageview.h"
#include "screens/receive/receivecommon.h"
#include "widgets/controlfactory.h"

#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>

using namespace Qt::StringLiterals;

PayeeShakePopView::PayeeShakePopView(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"PayeeShakePopView"_s);
    const UIImage background = UIImage::imageNamed(u"receipt_image_shakeBg.png"_s);
    const QSize size = background.isNull() ? QSize(300, 80) : background.size();
    const int parentHeight = parent ? parent->height() : size.height();
    const int parentWidth = parent ? parent->width() : size.width();
    // Centred at the parent's bottom edge: a 300 x 80 notice in a 320 x 400 parent sits at 10,
    // 320. Without a parent its own size is used, which gives 0, 0.
    setGeometry((parentWidth - size.width()) / 2, parentHeight - size.height(), size.width(), size.height());
    m_pBackgroundView = newImageViewWithImage(background, rect(), this);
    m_pBackgroundView->setObjectName(u"shakeBgImage"_s);

    const QString text = u"收款信息已发送"_s;
    const QFont font = UIFont::systemFontOfSize(16);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text) + 2;
    const int textHeight = QFontMetrics(font).height();
    // Icon, gap and text are centred as one group. With a width of 300 and text of 114, the group
    // is 179 wide: the icon starts at 60 and the text at 125.
    const int groupWidth = 60 + 5 + textWidth;
    const int left = (width() - groupWidth) / 2;
    m_pIconView = newImageViewWithImage(UIImage::imageNamed(u"receipt_icon_didSend.png"_s),
                                        QRect(left, (height() - 60) / 2, 60, 60), this);
    m_pIconView->setObjectName(u"didSendIcon"_s);
    m_pTextLabel = newLabelWithText(text, QRect(left + 65, (height() - textHeight) / 2, textWidth, textHeight), font,
                                    ReceiveCommon::green(), this);
    m_pTextLabel->setObjectName(u"didSendLabel"_s);

    m_pOpacity = new QGraphicsOpacityEffect(this);
    m_pOpacity->setOpacity(1.0);
    setGraphicsEffect(m_pOpacity);
}

qreal PayeeShakePopView::opacity() const
{
    return m_pOpacity->opacity();
}

void PayeeShakePopView::showAnimation()
{
    // Made transparent before it is shown, or it would flash at full opacity ahead of the fade.
    m_pOpacity->setOpacity(0.0);
    QWidget::show();
    raise();
    fade(0.0, 1.0, true);
}

void PayeeShakePopView::hide()
{
    // Starts from the present opacity, so a call during the fade-in doesn't jump. QWidget::hide
    // isn't virtual: called through a QWidget pointer it hides at once, with no fade and no
    // deletion.
    fade(m_pOpacity->opacity(), 0.0, false);
}

void PayeeShakePopView::fade(qreal from, qreal to, bool thenHide)
{
    // An animation stopped partway doesn't emit finished, so an interrupted fade-in can't start
    // its own fade-out later.
    if (m_pFade)
        m_pFade->stop();
    auto* animation = new QPropertyAnimation(m_pOpacity, "opacity", this);
    animation->setDuration(kFadeMs);
    animation->setStartValue(from);
    animation->setEndValue(to);
    connect(animation, &QPropertyAnimation::finished, this, [this, thenHide] {
        if (thenHide) {
            hide();
            return;
        }
        // The qualified call is needed, as a plain hide() would begin another fade. The notice
        // then leaves its parent at once, while deletion waits for the event loop because this
        // code still runs inside the animation's signal.
        QWidget::hide();
        setParent(nullptr);
        m_pOpacity->setOpacity(1.0);
        deleteLater();
    });
    m_pFade = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
