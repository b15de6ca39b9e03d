/*
 * Builds the receive shake screen's content from fixed coordinates and switches it between a
 * resting and a shaking look. The constructor creates both looks at once, with the animation
 * hidden, so startViewAnima and stopViewAnima only swap visibility and run or halt the animation.
 * A tap on the picture goes through the event filter to the controller, which in turn calls back
 * here to start and stop the animation. The account text is read once, during construction.
 */
#include "screens/receive/shake/payeeshakeview.h"

#include "core/records/payeedatamanager.h"
#include "platform/ui/phonescreen.h"
#include "platform/ui/uifont.h"
#include "platform/ui/uiimageview.h"
#include "screens/receive/receivecommon.h"
#include "screens/receive/shake/payeeshakeviewcontroller.h"
#include "widgets/controlfactory.h"
#include "widgets/imagescale.h"
#include "widgets/zqshakeanimatedview.h"

#include <QLabel>
#include <QMouseEvent>

using namespace Qt::StringLiterals;

PayeeShakeView::PayeeShakeView(const QRect& frame, PayeeShakeViewController* delegateController, QWidget* parent)
    : QWidget(parent), m_delegateController(delegateController)
{
    setGeometry(frame);
    newImageViewWithImage(UIImage::imageNamed(u"common_img_bg.png"_s), rect(), this)
        ->setObjectName(u"backgroundImage"_s);

    const QRect panel(5, 10, PhoneScreen::kWidth - 10, 54);
    newImageViewWithImage(imageScaleNamed(u"common_cell_tableViewCell_Around.png"_s, QMarginsF(15, 22, 15, 22)), panel,
                          this)
        ->setObjectName(u"accountPanel"_s);
    const QFont font = UIFont::systemFontOfSize(14);
    newLabelWithText(u"收款账户:"_s, QRect(panel.x() + 10, panel.y(), 70, panel.height()), font,
                     ReceiveCommon::darkGrey(), this)
        ->setObjectName(u"accountTitleLabel"_s);

    // Without a current account the same template is filled with empty strings, so the label
    // exists in either case.
    const std::optional<PayeeAccountData>& current = PayeeDataManager::sharedPayeeDataManager().curPayeeAccountData();
    const QString text = current ? accountText(current->accountName(), current->accountNo(),
                                               current->accountOpenBankName())
                                 : accountText({}, {}, {});
    m_pAccountLabel = newLabelWithText(text, QRect(panel.x() + 82, panel.y() + 4, panel.width() - 92,
                                                   panel.height() - 8),
                                       font, ReceiveCommon::darkGrey(), this);
    m_pAccountLabel->setObjectName(u"accountLabel"_s);
    m_pAccountLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    const UIImage shake = UIImage::imageNamed(u"receipt_icon_shake.png"_s);
    // Everything below the panel is placed from this size, so a picture that fails to load still
    // leaves a tap area of 224 x 107. The panel ends at y 63, which puts the picture at 64 + 30 =
    // 94; with the fallback height its bottom is 200 and the hint starts at 221.
    const QSize size = shake.isNull() ? QSize(224, 107) : shake.size();
    const QRect pictureFrame((PhoneScreen::kWidth - size.width()) / 2, panel.bottom() + 1 + 30, size.width(),
                             size.height());
    m_pImageView = newImageViewWithImage(shake, pictureFrame, this);
    m_pImageView->setObjectName(u"imageView"_s);
    m_pImageView->installEventFilter(this);

    m_pTextView = newLabelWithText(u"一起摇一摇，轻松收款\n1、2、3，go!"_s,
                                   QRect(0, pictureFrame.bottom() + 1 + 20, PhoneScreen::kWidth, 50),
                                   UIFont::systemFontOfSize(16), ReceiveCommon::darkGrey(), this);
    m_pTextView->setObjectName(u"textView"_s);
    m_pTextView->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_pTextView->setTextInteractionFlags(Qt::NoTextInteraction);

    // Has the picture's own frame, so the animation appears exactly where the picture was.
    m_pShakeView = new ZQShakeAnimatedView(pictureFrame, this);
    m_pShakeView->setObjectName(u"shakeView"_s);
    m_pShakeView->hide();
}

QString PayeeShakeView::accountText(const QString& name, const QString& number, const QString& bank)
{
    // One arg call fills all three markers in a single pass; with chained calls a name that
    // contains "%2" would itself be substituted.
    return u"%1  %2\n%3"_s.arg(name, number, bank);
}

void PayeeShakeView::startViewAnima()
{
    m_pImageView->hide();
    m_pTextView->hide();
    m_pShakeView->show();
    m_pShakeView->play();
}

void PayeeShakeView::stopViewAnima()
{
    m_pImageView->show();
    m_pTextView->show();
    m_pShakeView->hide();
    m_pShakeView->stop();
}

bool PayeeShakeView::isAnimating() const
{
    return m_pShakeView->isPlaying();
}

bool PayeeShakeView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pImageView) {
        // Taking the press keeps it from passing on to the parent widgets; the shake waits for the
        // release.
        if (event->type() == QEvent::MouseButtonPress)
            return true;
        if (event->type() == QEvent::MouseButtonRelease) {
            // The position is relative to the picture, hence the test against its rect() and not
            // its geometry(). On a 224-wide picture a release at x 230 is swallowed without
            // starting a shake. The controller is held by a QPointer, so it reads as null once
            // deleted.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A touch that ends inside the visible picture starts a shake.
            if (m_pImageView->isVisible() && m_pImageView->rect().contains(mouse->position().toPoint())
                && m_delegateController)
                m_delegateController->manueStartShake();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
