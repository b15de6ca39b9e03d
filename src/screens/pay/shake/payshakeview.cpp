/*
 * Builds the payment entry page: the payer's account row, the amount field and the shake area. The
 * shake area has an idle and a searching look, and refreshViewWithStatus is where they are
 * exchanged. Taps on the account row and the shake picture go to the delegate. The view is the
 * amount field's own delegate and checks each change there, but m_moneyString follows the field
 * only when editing ends or hideKeyboard is called, so hideKeyboard has to run before that member
 * is relied on.
 */
#include "screens/pay/shake/payshakeview.h"

#include "platform/ui/phonescreen.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uifont.h"
#include "platform/ui/uiimageview.h"
#include "screens/common/screencommon.h"
#include "screens/pay/paycommon.h"
#include "widgets/controlfactory.h"
#include "widgets/uitextfield.h"
#include "widgets/zqactivityindicator.h"
#include "widgets/zqshakeanimatedview.h"
#include "widgets/zqtoolbar.h"

#include <QFontMetrics>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {
constexpr int kRowLeft = 5;
constexpr int kRowWidth = PhoneScreen::kWidth - 10;
constexpr int kAccountRowTop = 10;
constexpr int kAccountRowHeight = 60;
constexpr int kAmountRowHeight = 50;
// The point counts too: with two decimals, 13 digits are left before it, as 13 + 1 + 2 = 16.
constexpr int kMaxAmountLength = 16;

// A row title: dark grey, vertically centred, letting taps through.
QLabel* titleLabel(const QString& text, const QRect& frame, QWidget* parent)
{
    QLabel* label = ScreenCommon::newRowLabel(text, frame, UIFont::systemFontOfSize(15), parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}
} // namespace

PayShakeView::PayShakeView(const QRect& frame, PayShakeViewDelegate* delegate, QWidget* parent)
    : QWidget(parent), m_delegate(delegate)
{
    setGeometry(frame);
    ScreenCommon::addBackground(this);

    // Behind every control: a tap on the free space puts the keyboard away.
    auto* background = new UIButton(this);
    // Qt stacks later siblings above earlier ones, so this button has to be created before the
    // other controls to stay beneath them.
    background->setObjectName(u"hideKeyboardButton"_s);
    background->setGeometry(rect());
    connect(background, &UIButton::tapped, this, &PayShakeView::hideKeyboard);

    const QRect accountRow(kRowLeft, kAccountRowTop, kRowWidth, kAccountRowHeight);
    m_pAccountButton = new UIButton(this);
    m_pAccountButton->setObjectName(u"accountButton"_s);
    m_pAccountButton->setGeometry(accountRow);
    m_pAccountButton->setBackgroundImage(ScreenCommon::cellBackgroundNamed(u"common_cell_tableViewCell_Top.png"_s));
    // The row is visible from the start but takes no tap until customButtonCanTouch(true).
    m_pAccountButton->setEnabled(false);
    connect(m_pAccountButton, &UIButton::tapped, this, [this] {
        if (PayShakeViewDelegate* d = m_delegate.get())
            d->payerAccountButtonEvents();
    });
    titleLabel(u"付款账户:"_s, QRect(10, 0, 75, accountRow.height()), m_pAccountButton)
        ->setObjectName(u"accountTitleLabel"_s);
    const UIImage arrow = UIImage::imageNamed(u"common_icon_arrow.png"_s);
    // A missing picture counts as 8 by 13, so the width left for the texts can still be worked
    // out.
    const QSize arrowSize = arrow.isNull() ? QSize(8, 13) : arrow.size();
    auto* arrowView = newImageViewWithImage(
        arrow, QRect(accountRow.width() - 12 - arrowSize.width(), (accountRow.height() - arrowSize.height()) / 2,
                     arrowSize.width(), arrowSize.height()),
        m_pAccountButton);
    arrowView->setObjectName(u"accountArrow"_s);
    // The arrow lies on the button as its child and would otherwise take the taps meant for the
    // row.
    arrowView->setAttribute(Qt::WA_TransparentForMouseEvents);
    const int valueLeft = 85;
    // What remains between the title and the arrow, less 12 at the right edge and 6 before the
    // arrow: a row 310 wide with an arrow of 8 leaves 310 - 85 - 12 - 8 - 6 = 199.
    const int valueWidth = accountRow.width() - valueLeft - 12 - arrowSize.width() - 6;
    m_pAccountLabel = ScreenCommon::newRowLabel(QString(), QRect(valueLeft, 8, valueWidth, 24),
                                                UIFont::systemFontOfSize(15), m_pAccountButton);
    m_pAccountLabel->setObjectName(u"accountLabel"_s);
    m_pAccountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pBalanceLabel = newLabelWithText(QString(), QRect(valueLeft, 32, valueWidth, 20), UIFont::systemFontOfSize(13),
                                       QColor(Qt::gray), m_pAccountButton);
    m_pBalanceLabel->setObjectName(u"balanceLabel"_s);
    m_pBalanceLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pBalanceLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The account row covers 10 to 69, so this row starts at 70 and the top and bottom cell
    // pictures join without a gap.
    const QRect amountRow(kRowLeft, accountRow.bottom() + 1, kRowWidth, kAmountRowHeight);
    newImageViewWithImage(ScreenCommon::cellBackgroundNamed(u"common_cell_tableViewCell_Bottom.png"_s), amountRow,
                          this)
        ->setObjectName(u"amountRow"_s);
    titleLabel(u"付款金额:"_s, QRect(amountRow.x() + 10, amountRow.y(), 75, amountRow.height()), this)
        ->setObjectName(u"amountTitleLabel"_s);
    m_pMoneyTextField = new UITextField(this);
    m_pMoneyTextField->setObjectName(u"moneyTextField"_s);
    m_pMoneyTextField->setGeometry(amountRow.x() + 85, amountRow.y() + 10, amountRow.width() - 95, 30);
    m_pMoneyTextField->setPlaceholderText(u"请输入金额"_s);
    // The hints only choose the on-screen keyboard; what may enter the field is decided by
    // shouldChangeAmount.
    m_pMoneyTextField->setInputMethodHints(Qt::ImhFormattedNumbersOnly | Qt::ImhNoPredictiveText);
    m_pMoneyTextField->setDelegate(this);
    auto* toolbar = new ZQToolbar(this);
    toolbar->setObjectName(u"moneyToolbar"_s);
    m_pMoneyTextField->setInputAccessoryView(toolbar);

    const UIImage shake = UIImage::imageNamed(u"receipt_icon_shake.png"_s);
    const QSize shakeSize = shake.isNull() ? QSize(ZQShakeAnimatedView::kWidth, ZQShakeAnimatedView::kHeight)
                                           : shake.size();
    // Centred across the view and 30 below the amount row, which ends before 120, so the top is at
    // 150.
    const QRect pictureFrame((width() - shakeSize.width()) / 2, amountRow.bottom() + 1 + 30, shakeSize.width(),
                             shakeSize.height());
    m_pShakePicture = newImageViewWithImage(shake, pictureFrame, this);
    m_pShakePicture->setObjectName(u"shakePicture"_s);
    m_pHintLabel = newLabelWithText(u"输入金额后与收款人一起摇动手机\n1、2、3，go!"_s,
                                    QRect(0, pictureFrame.bottom() + 1 + 20, width(), 50),
                                    UIFont::systemFontOfSize(16), ScreenCommon::darkGrey(), this);
    m_pHintLabel->setObjectName(u"shakeHintLabel"_s);
    m_pHintLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_pShakeButton = new UIButton(this);
    m_pShakeButton->setObjectName(u"shakeButton"_s);
    // Laid exactly over the picture and created after it, so that a tap on the picture reaches the
    // button.
    m_pShakeButton->setGeometry(pictureFrame);
    connect(m_pShakeButton, &UIButton::tapped, this, [this] {
        if (PayShakeViewDelegate* d = m_delegate.get())
            d->shakeButtonEvents();
    });

    // The animation gets the frame of the still picture, so the two change places without a jump.
    m_pShakeView = new ZQShakeAnimatedView(pictureFrame, this);
    m_pShakeView->setObjectName(u"shakeView"_s);
    const QString searching = u"正在查找收款人"_s;
    const QFont font = UIFont::systemFontOfSize(15);
    const int textWidth = QFontMetrics(font).horizontalAdvance(searching) + 4;
    // Spinner, gap and text are centred as one group. In a view 320 wide with a text of 109, (320
    // - 137) / 2 gives 91, and the label starts 28 further on, at 119.
    const int groupLeft = (width() - (20 + 8 + textWidth)) / 2;
    const int lineTop = pictureFrame.bottom() + 1 + 20;
    m_pSpinner = new ZQActivityIndicator(this);
    m_pSpinner->setObjectName(u"searchingSpinner"_s);
    // 2 below the line's top centres the spinner of 20 on the label's height of 24.
    m_pSpinner->setGeometry(groupLeft, lineTop + 2, 20, 20);
    // White spokes would vanish on the light background.
    m_pSpinner->setColor(Qt::darkGray);
    m_pSearchingLabel = newLabelWithText(searching, QRect(groupLeft + 28, lineTop, textWidth, 24), font,
                                         ScreenCommon::darkGrey(), this);
    m_pSearchingLabel->setObjectName(u"searchingLabel"_s);

    // Gives the widgets their first visibility, so it has to follow the creation of both looks.
    refreshViewWithStatus(Normal);
}

void PayShakeView::setPayerAccountWithNumber(const QString& number, const QString& alias)
{
    // accountText masks the number, so the label does not hold the full one.
    m_pAccountLabel->setText(PayCommon::accountText(alias, number));
}

void PayShakeView::setPayerAccountRemainNumber(const QString& balance)
{
    m_pBalanceLabel->setText(u"余额: %1"_s.arg(balance));
}

void PayShakeView::customButtonCanTouch(bool enabled)
{
    m_pAccountButton->setEnabled(enabled);
}

void PayShakeView::refreshViewWithStatus(int status)
{
    // Every value other than Searching counts as Normal, so an unknown status still gives one
    // complete look.
    m_nStatus = status == Searching ? Searching : Normal;
    const bool searching = m_nStatus == Searching;
    m_pShakePicture->setVisible(!searching);
    m_pHintLabel->setVisible(!searching);
    m_pShakeButton->setVisible(!searching);
    m_pShakeView->setVisible(searching);
    m_pSpinner->setVisible(searching);
    m_pSearchingLabel->setVisible(searching);
    // The animations are stopped as well as hidden, so that they do not go on running unseen.
    if (searching) {
        m_pShakeView->play();
        m_pSpinner->startAnimating();
    } else {
        m_pShakeView->stop();
        m_pSpinner->stopAnimating();
    }
}

bool PayShakeView::isEmptyMoneyTextField() const
{
    // Asks the field itself, because m_moneyString may lag behind while the user is typing.
    return m_pMoneyTextField->text().isEmpty();
}

void PayShakeView::hideKeyboard()
{
    m_pMoneyTextField->resignFirstResponder();
    // Editing may have ended before without focus ever leaving, as when the
    // field was filled without a keyboard; the amount is the field's now.
    m_moneyString = m_pMoneyTextField->text();
}

void PayShakeView::showKeyboard()
{
    m_pMoneyTextField->becomeFirstResponder();
}

bool PayShakeView::shouldChangeAmount(const QString& text, const QString& replacement)
{
    // A deletion arrives as an empty replacement.
    if (replacement.isEmpty())
        return true;
    // The decimal keypad has digits and the point only; a desktop keyboard
    // or a paste must not bring in more (an exponent would be read as one).
    for (const QChar c : replacement) {
        if (c != u'.' && (c < u'0' || c > u'9'))
            return false;
    }
    // A paste goes in only as its characters typed one by one would: it may
    // not bring a 17th character, a second point or a third decimal.
    QString grown = text;
    // With "12." in the field and "345" pasted, "3" and "4" pass and make "12.34"; "5" is then
    // refused, and with it the whole paste, as nothing is put in by halves.
    for (const QChar c : replacement) {
        if (!shouldTypeAmountCharacter(grown, c))
            return false;
        grown.append(c);
    }
    return true;
}

bool PayShakeView::shouldTypeAmountCharacter(const QString& text, QChar c)
{
    if (text.size() >= kMaxAmountLength)
        return false;
    // A point needs a digit before it and may occur once: ".5" has to be typed as "0.5".
    if (c == u'.' && (text.isEmpty() || text.contains(u'.')))
        return false;
    // After a lone zero only the point may follow, which rules out "05" but allows "0.5".
    if (text == u"0"_s && c != u'.')
        return false;
    // A point third from the end means two decimals are there: "12.3" still takes a digit, "12.34"
    // does not. The size test keeps the index from going negative.
    if (text.size() >= 3 && text.at(text.size() - 3) == u'.')
        return false;
    return true;
}

bool PayShakeView::textFieldShouldChangeCharactersInRange(UITextField* field, int, int, const QString& replacement)
{
    return shouldChangeAmount(field->text(), replacement);
}

void PayShakeView::textFieldDidBeginEditing(UITextField* field)
{
    // The clear button is there only during editing; textFieldDidEndEditing takes it away again.
    field->setClearButtonEnabled(true);
}

void PayShakeView::textFieldDidEndEditing(UITextField* field)
{
    field->setClearButtonEnabled(false);
    // Here the typed amount becomes the view's own value, so an edit that has not ended is not in
    // it yet.
    m_moneyString = field->text();
}
