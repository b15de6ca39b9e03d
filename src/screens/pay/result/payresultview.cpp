/*
 * Lays the result page out from top to bottom in the constructor, each frame derived from the one
 * above it, and passes the taps on its two buttons to the delegate.
 */
#include "screens/pay/result/payresultview.h"

#include "platform/ui/phonescreen.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uifont.h"
#include "platform/ui/uiimageview.h"
#include "screens/common/screencommon.h"
#include "widgets/controlfactory.h"
#include "widgets/imagescale.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace {
constexpr int kButtonHeight = 45;
} // namespace

PayResultView::PayResultView(const QRect& frame, PayResultViewDelegate* delegate, QWidget* parent)
    : QWidget(parent), m_delegate(delegate)
{
    setGeometry(frame);
    ScreenCommon::addBackground(this);
    // 120 + 80 + 120 makes 320, so the picture is centred in a view of that width.
    const QRect picture(120, 20, 80, 80);
    newImageViewWithImage(UIImage::imageNamed(u"pay_icon_result.png"_s), picture, this)
        ->setObjectName(u"resultImage"_s);
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the first free
    // one: 99 + 1 + 15 puts the label at 115.
    m_pMessageLabel = newLabelWithText(u"恭喜您，您已成功提交付款！"_s, QRect(0, picture.bottom() + 1 + 15, width(), 30),
                                       UIFont::systemFontOfSize(17), ScreenCommon::darkGrey(), this);
    m_pMessageLabel->setObjectName(u"resultLabel"_s);
    m_pMessageLabel->setAlignment(Qt::AlignCenter);

    // The label covers 115 to 144, so the first button starts at 144 + 1 + 25 = 170.
    const QRect first(5, m_pMessageLabel->geometry().bottom() + 1 + 25, PhoneScreen::kWidth - 10, kButtonHeight);
    m_pPayAgainButton = newButtonWithImage(
        imageScaleNamed(u"common_btn_bigRoundedRect.png"_s, QMarginsF(12, 0, 12, 0)), UIImage(), first,
        u"继续付款"_s, QColor(Qt::white), QColor(Qt::gray), UIFont::boldSystemFontOfSize(16), this,
        [this] {
            // The delegate is looked up at the tap, not when the button is made; without one the
            // tap does nothing.
            if (PayResultViewDelegate* d = m_delegate.get())
                d->payAgainButtonEvents();
        },
        QPointF(0, -1), this);
    m_pPayAgainButton->setObjectName(u"payAgainButton"_s);
    // Moved down by 45 + 15 = 60, this button starts at 230 and leaves a gap of 15 under the
    // first.
    m_pQueryRecordButton = newButtonWithImage(
        imageScaleNamed(u"common_btn_bigWhiteRoundedRect.png"_s, QMarginsF(20, 20, 20, 20)), UIImage(),
        first.translated(0, kButtonHeight + 15), u"结果查询"_s, ScreenCommon::darkGrey(), std::nullopt,
        UIFont::boldSystemFontOfSize(16), this,
        [this] {
            if (PayResultViewDelegate* d = m_delegate.get())
                d->queryRecordButtonEvents();
        },
        this);
    m_pQueryRecordButton->setObjectName(u"queryRecordButton"_s);
}
