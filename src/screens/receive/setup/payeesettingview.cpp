/*
 * Builds the empty-state screen: a background, an icon, a hint and one button that reports to the
 * delegate. Everything is placed once in the constructor, each item below the one before, so the
 * order of creation matters and a later resize moves nothing.
 */
#include "screens/receive/setup/payeesettingview.h"

#include "platform/ui/phonescreen.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uifont.h"
#include "platform/ui/uiimageview.h"
#include "screens/receive/receivecommon.h"
#include "widgets/controlfactory.h"

#include <QLabel>

using namespace Qt::StringLiterals;

PayeeSettingView::PayeeSettingView(const QRect& frame, PayeeSettingViewDelegate* delegate, QWidget* parent)
    : QWidget(parent), m_delegate(delegate)
{
    setGeometry(frame);
    auto* background = new UIImageView(UIImage::imageNamed(u"common_img_bg.png"_s), this);
    background->setObjectName(u"backgroundImage"_s);
    // rect() is only right because the frame was set first.
    background->setGeometry(rect());

    const UIImage icon = UIImage::imageNamed(u"receipt_icon_set.png"_s);
    // Centred on the phone's width, not the frame's: with a width of 320, an icon 100 wide starts
    // at 110.
    m_pIconView = newImageViewWithImage(icon, QRect((PhoneScreen::kWidth - icon.size().width()) / 2, 60,
                                                    icon.size().width(), icon.size().height()),
                                        this);
    m_pIconView->setObjectName(u"m_pIconView"_s);

    // QRect::bottom() is top + height - 1. An icon 100 high ends at 159, so the label starts at
    // 175 and ends at 204, and the button starts at 229.
    m_pTipsLabel = newLabelWithText(u"您还未设置收款账户"_s, QRect(0, m_pIconView->geometry().bottom() + 16,
                                                               PhoneScreen::kWidth, 30),
                                    UIFont::systemFontOfSize(16), ReceiveCommon::darkGrey(), this);
    m_pTipsLabel->setObjectName(u"m_pTipsLabel"_s);
    m_pTipsLabel->setAlignment(Qt::AlignCenter);

    const UIImage buttonImage = UIImage::imageNamed(u"common_btn_bigRoundedRect.png"_s);
    // Without the picture the button would have no size and couldn't be tapped, so a fixed one
    // stands in.
    const QSize size = buttonImage.isNull() ? QSize(310, 45) : buttonImage.size();
    m_pAddButton = newButtonWithImage(buttonImage, UIImage(),
                                      QRect((PhoneScreen::kWidth - size.width()) / 2,
                                            m_pTipsLabel->geometry().bottom() + 25, size.width(), size.height()),
                                      u"立即添加收款账户"_s, QColor(Qt::white), QColor(Qt::gray),
                                      UIFont::boldSystemFontOfSize(16), this,
                                      [this] {
                                          // The delegate is looked up at the tap, not captured at
                                          // construction; if there is none, the tap does nothing.
                                          if (auto* d = m_delegate.get())
                                              d->PayeeSettingViewAddAccount(this);
                                      },
                                      QPointF(0, -1), this);
    m_pAddButton->setObjectName(u"m_pAddButton"_s);
}
