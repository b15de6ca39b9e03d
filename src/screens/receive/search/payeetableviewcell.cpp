/*
 * Builds and lays out one payment-request row: a person icon beside a text line, with two buttons
 * or a spinner centred below. Taps go to the delegate, while whoever fills the row pushes in text,
 * colour and status. Both setText and setCurStatus end in layoutCell, as does a resize, so the
 * geometry follows from the current width, text and status. The two static functions turn a
 * request state into the wording and colour to hand to setText.
 */
#include "screens/receive/search/payeetableviewcell.h"

#include "core/store/globaldatamanager.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uifont.h"
#include "platform/ui/uiimageview.h"
#include "screens/receive/receivecommon.h"
#include "widgets/controlfactory.h"
#include "widgets/zqactivityindicator.h"

#include <QFontMetrics>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {
constexpr int kMargin = 15;
constexpr int kIconSize = 30;
constexpr int kIconGap = 8;
constexpr int kLineGap = 5;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 30;
constexpr int kSpinnerSize = 20;
constexpr double kFontSize = 14;
constexpr double kMinFontSize = 8;
} // namespace

PayeeTableViewCell::PayeeTableViewCell(PayeeTableViewCellDelegate* delegate, QWidget* parent)
    : UITableViewCell(parent)
    , m_delegate(delegate)
    , m_pIconView(new UIImageView(UIImage::imageNamed(u"receipt_icon_person.png"_s), this))
    , m_pPayeeLabel(new QLabel(this))
    , m_pSpinner(new ZQActivityIndicator(this))
{
    setSelectionEnabled(false);
    m_pIconView->setObjectName(u"personIcon"_s);
    m_pIconView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pPayeeLabel->setObjectName(u"payeeLabel"_s);
    m_pPayeeLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pPayeeLabel->setFont(UIFont::systemFontOfSize(kFontSize));
    // The payer's name comes from the server: shown as text, never as markup.
    m_pPayeeLabel->setTextFormat(Qt::PlainText);

    const UIImage picture = UIImage::imageNamed(u"receipt_btn_request.png"_s);
    const QFont buttonFont = UIFont::systemFontOfSize(16);
    // The status turns to Busy before the delegate is told. The buttons are hidden by then, so a
    // second tap cannot report the request twice, and a status the delegate sets during the call
    // is kept.
    m_pRefuseButton = newButtonWithImage(picture, UIImage(), QRect(0, 0, kButtonWidth, kButtonHeight), u"拒绝"_s,
                                         QColor(Qt::gray), std::nullopt, buttonFont, this,
                                         [this] {
                                             setCurStatus(Busy);
                                             if (auto* d = m_delegate.get())
                                                 d->clickRefuseCellButton(this);
                                         },
                                         this);
    m_pRefuseButton->setObjectName(u"refuseButton"_s);
    m_pSureButton = newButtonWithImage(picture, UIImage(), QRect(0, 0, kButtonWidth, kButtonHeight), u"接受"_s,
                                       QColor(Qt::gray), std::nullopt, buttonFont, this,
                                       [this] {
                                           setCurStatus(Busy);
                                           if (auto* d = m_delegate.get())
                                               d->clickSureCellButton(this);
                                       },
                                       this);
    m_pSureButton->setObjectName(u"sureButton"_s);

    m_pSpinner->setObjectName(u"spinner"_s);
    m_pSpinner->resize(kSpinnerSize, kSpinnerSize);
    // The spinner's white spokes would vanish on the light row.
    m_pSpinner->setColor(Qt::darkGray);
    // This has to come last: setCurStatus uses both buttons and the spinner, and the button
    // pointers hold nothing usable until they are assigned above.
    setCurStatus(TextOnly);
}

// Both values go into one arg call, which replaces %1 and %2 in a single pass. A payer name that
// itself contains "%2" is therefore shown as it is; chained arg calls would put the amount into
// it.
QString PayeeTableViewCell::textForState(const QString& state, const QString& payerName, const QString& amount)
{
    switch (GlobalDataManager::integerValue(state)) {
    case 1:
        return u"%1请求向您付款%2元"_s.arg(payerName, amount);
    case 2:
        return u"%1正在向您付款%2元"_s.arg(payerName, amount);
    case 3:
        return u"您已经拒绝%1付款%2元"_s.arg(payerName, amount);
    case 4:
        return u"%1向您付款%2元已中断"_s.arg(payerName, amount);
    case 5:
        return u"%1向您付款%2元提交成功"_s.arg(payerName, amount);
    case 6:
        return u"%1向您付款%2元失败"_s.arg(payerName, amount);
    // State 0, and so also text that is not a number, ends here with the waiting text.
    default:
        return u"请等待%1向您付款%2元"_s.arg(payerName, amount);
    }
}

QColor PayeeTableViewCell::colorForState(const QString& state)
{
    // Success (5) and failure (6) stand out; other states, the refused and interrupted ones
    // included, share the grey.
    switch (GlobalDataManager::integerValue(state)) {
    case 5:
        return ReceiveCommon::green();
    case 6:
        return ReceiveCommon::red();
    default:
        return ReceiveCommon::darkGrey();
    }
}

void PayeeTableViewCell::setText(const QString& text, const QColor& color)
{
    m_pPayeeLabel->setText(text);
    QPalette pal = m_pPayeeLabel->palette();
    // QLabel draws its text with the WindowText role. Starting from the label's own palette keeps
    // its other colours.
    pal.setColor(QPalette::WindowText, color);
    m_pPayeeLabel->setPalette(pal);
    // A new text may need another font size, so the row is laid out again even though its width is
    // unchanged.
    layoutCell();
}

// Takes a plain int. A value outside the Status enum shows neither buttons nor spinner, yet
// layoutCell still reserves the second line, because it tests for TextOnly.
void PayeeTableViewCell::setCurStatus(int status)
{
    m_nCurStatus = status;
    const bool buttons = status == WithButtons;
    m_pRefuseButton->setVisible(buttons);
    m_pSureButton->setVisible(buttons);
    m_pSpinner->setVisible(status == Busy);
    if (status == Busy)
        m_pSpinner->startAnimating();
    else
        m_pSpinner->stopAnimating();
    layoutCell();
}

void PayeeTableViewCell::resizeEvent(QResizeEvent* event)
{
    UITableViewCell::resizeEvent(event);
    layoutCell();
}

void PayeeTableViewCell::fitText()
{
    const int available = width() - 2 * kMargin - kIconSize - kIconGap;
    QFont font = UIFont::systemFontOfSize(kFontSize);
    // Tries 14, 13.5 and so on down to 8.5 points and stops at the first size that fits. In a row
    // 320 wide the text has 320 - 30 - 30 - 8 = 252 pixels. If even 8.5 is too wide, that size
    // stays and the label cuts the text off.
    for (double size = kFontSize; size > kMinFontSize; size -= 0.5) {
        font = UIFont::systemFontOfSize(size);
        if (QFontMetrics(font).horizontalAdvance(m_pPayeeLabel->text()) <= available)
            break;
    }
    m_pPayeeLabel->setFont(font);
}

void PayeeTableViewCell::layoutCell()
{
    if (width() <= 0)
        return;
    // The font is settled first because lineHeight below is read from the label's font.
    fitText();
    const int textWidth = width() - 2 * kMargin - kIconSize - kIconGap;
    const int lineHeight = qMax(kIconSize, QFontMetrics(m_pPayeeLabel->font()).height());
    const bool twoLines = m_nCurStatus != TextOnly;
    const int blockHeight = twoLines ? lineHeight + kLineGap + kButtonHeight : lineHeight;
    // Centres the whole block. With buttons and a 30 pixel line it is 30 + 5 + 30 = 65 high, so a
    // row of 85 starts at 10; text alone in a row of 50 also starts at 10.
    const int top = (height() - blockHeight) / 2;
    m_pIconView->setGeometry(kMargin, top + (lineHeight - kIconSize) / 2, kIconSize, kIconSize);
    m_pPayeeLabel->setGeometry(kMargin + kIconSize + kIconGap, top, textWidth, lineHeight);
    if (!twoLines)
        return;
    const int buttonTop = top + lineHeight + kLineGap;
    const int middle = width() / 2;
    // The buttons stand 5 pixels either side of the middle: at width 320 they span 65 to 155 and
    // 165 to 255. The spinner is centred between them at 150, level with their middle.
    m_pRefuseButton->setGeometry(middle - 5 - kButtonWidth, buttonTop, kButtonWidth, kButtonHeight);
    m_pSureButton->setGeometry(middle + 5, buttonTop, kButtonWidth, kButtonHeight);
    m_pSpinner->setGeometry(middle - kSpinnerSize / 2, buttonTop + (kButtonHeight - kSpinnerSize) / 2, kSpinnerSize,
                            kSpinnerSize);
}
