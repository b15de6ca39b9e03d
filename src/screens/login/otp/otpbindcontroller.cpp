/*
 * Binds the device by a one-time password and so completes the login. Opening the screen starts a
 * chain without a tap: the phone number is requested, its answer triggers the sending of the
 * password, and the answer to that starts the countdown. The customer then types the password, and
 * a positive answer marks the login as done and posts "AppLoginSuccess". The resend button is
 * hidden while the number or a password is being requested, and comes back here when the number
 * cannot be had or the connection fails. ZQOtpManager works on the button, status label and field
 * created here, so it is built after them.
 */
#include "screens/login/otp/otpbindcontroller.h"

#include "core/common/localization.h"
#include "core/common/notificationcenter.h"
#include "core/net/netcontroller.h"
#include "core/net/requestbody.h"
#include "core/store/globaldatamanager.h"
#include "core/tracking/dctrack.h"
#include "platform/ui/phonescreen.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uifont.h"
#include "platform/ui/uiimageview.h"
#include "platform/ui/uinavigationcontroller.h"
#include "screens/login/logincommon.h"
#include "screens/login/loginhooks.h"
#include "screens/common/screencommon.h"
#include "widgets/controlfactory.h"
#include "widgets/uitextfield.h"
#include "widgets/zqlinelabel.h"
#include "widgets/zqotpmanager.h"
#include "widgets/zqprogressview.h"
#include "widgets/zqtextformatview.h"
#include "widgets/zqtoolbar.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {
const QString kTrackGroup = u"绑定"_s;
const QString kNotice = u"提示：\n为了你的账户安全，需先将账户与设备绑定。"_s;
// The card spans 15 to 115 on the screen, and the confirm button follows 10 below it at 125. kRowY
// counts from the top of the card, not of the screen.
constexpr int kCardY = 15;
constexpr int kCardHeight = 100;
constexpr int kRowY = 12;
constexpr int kRowHeight = 30;
} // namespace

OtpBindController::OtpBindController(QObject* parent) : UIViewController(parent)
{
    setObjectName(u"OtpBindController"_s);
}

OtpBindController::~OtpBindController()
{
    // The manager exists only once the view has loaded, hence the test. Leaving by the back button
    // has stopped the timer before, so this call can be the second one.
    if (m_otpManager)
        m_otpManager->timerInvalidate();
}

QString OtpBindController::maskedMobileNumber(const QString& number)
{
    // A number that arrives with stars is taken as already masked and passed through. Masking it
    // again could replace the digits still shown.
    if (number.contains(u'*'))
        return number;
    // The mask shows the first 3 and last 4 characters, which would overlap in a shorter number,
    // so such a number is replaced by stars entirely. "12345678901" becomes "123****8901".
    if (number.size() < 7)
        return u"****"_s;
    return u"%1****%2"_s.arg(number.left(3), number.right(4));
}

void OtpBindController::viewDidLoad()
{
    setTitle(u"设备绑定"_s);
    addViews();
    getPhoneNumber();
    // Takes the controls made by addViews, so it cannot come before that call. sendAnswer and
    // verifyAnswer use it, so it has to exist by the time they run.
    m_otpManager = std::make_unique<ZQOtpManager>(m_otpButton, m_otpShowLable, m_otpField, nullptr);
    shakeDcTrack(u"绑定设备页面"_s, ScreenCommon::trackValues(kTrackGroup));
}

void OtpBindController::addViews()
{
    QWidget* root = view();
    const int visibleHeight = PhoneScreen::applicationFrame().height() - PhoneScreen::kNavigationBarHeight;
    newImageViewWithImage(UIImage::imageNamed(u"common_img_bg.png"_s), QRect(0, 0, PhoneScreen::kWidth, visibleHeight),
                          root)
        ->setObjectName(u"backgroundImage"_s);

    m_pLeftButton = ScreenCommon::newBackButton(this, [this] { backButtonEvents(); });
    m_pLeftButton->setObjectName(u"pLeftButton"_s);
    setLeftBarButtonItem(m_pLeftButton);

    // A tap outside the field ends editing.
    auto* backdrop = new UIButton(root);
    // Created before the card and the confirm button, so that both lie above it and the button
    // gets its own taps.
    backdrop->setObjectName(u"hideKeyboardButton"_s);
    backdrop->setGeometry(0, 0, PhoneScreen::kWidth, visibleHeight);
    connect(backdrop, &UIButton::tapped, this, &OtpBindController::hideKeyboard);

    const UIImage cardImage =
        UIImage::imageNamed(u"common_cell_tableViewCell_Around.png"_s).resizableImageWithCapInsets(26, 15, 26, 15);
    // The controls of the card are its children and use its coordinates. Only the card is centred,
    // and the row moves with it.
    const int cardWidth = cardImage.isNull() ? 310 : cardImage.size().width();
    auto* card = newImageViewWithImage(cardImage, QRect((PhoneScreen::kWidth - cardWidth) / 2, kCardY, cardWidth,
                                                        kCardHeight),
                                       root);
    card->setObjectName(u"otpCard"_s);

    const QFont font = UIFont::systemFontOfSize(14);
    const QString title = u"手机动态密码："_s;
    // The title is measured, as its width depends on the font, and the field then starts directly
    // after it at x = 8 + titleWidth.
    const int titleWidth = QFontMetrics(font).horizontalAdvance(title) + 1;
    QLabel* titleLabel =
        newLabelWithText(title, QRect(8, kRowY, titleWidth, kRowHeight), font, ScreenCommon::darkGrey(), card);
    titleLabel->setObjectName(u"otpTitleLabel"_s);

    const UIImage fieldImage = UIImage::imageNamed(u"otp_input_fieldBg.png"_s).resizableImageWithCapInsets(8, 8, 8, 8);
    const QSize fieldSize = fieldImage.isNull() ? QSize(110, 30) : fieldImage.size();
    const QRect fieldFrame(titleLabel->geometry().right() + 1, kRowY, fieldSize.width(), fieldSize.height());
    newImageViewWithImage(fieldImage, fieldFrame, card)->setObjectName(u"otpFieldBackground"_s);
    m_otpField = new UITextField(card);
    m_otpField->setObjectName(u"otpField"_s);
    // The text field is inset by 6 on the left and 4 on the right, which keeps the text off the
    // border of the background picture.
    m_otpField->setGeometry(fieldFrame.adjusted(6, 0, -4, 0));
    m_otpField->setFont(font);
    m_otpField->setStyleSheet(LoginCommon::fieldStyleSheet());
    // The one-time password is a secret: masked on the screen, in the
    // automation tree and in screenshots.
    m_otpField->setSecureTextEntry(true);
    m_otpField->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText |
                                    Qt::ImhSensitiveData);
    m_otpField->setPlaceholderText(u"请输入手机动态密码"_s);
    m_otpField->setDelegate(this);
    connect(m_otpField, &QLineEdit::textChanged, this, &OtpBindController::fitOtpFieldFont);
    // The signal fires only when the text changes, so the empty field needs this first call. It
    // comes after setGeometry because the fit is worked out from the field's width.
    fitOtpFieldFont();
    auto* bar = new ZQToolbar(this);
    bar->setObjectName(u"otpToolbar"_s);
    m_otpField->setInputAccessoryView(bar);

    const UIImage buttonImage = UIImage::imageNamed(u"otp_btn_refresh.png"_s).resizableImageWithCapInsets(8, 8, 8, 8);
    const QSize buttonSize = buttonImage.isNull() ? QSize(80, 30) : buttonImage.size();
    // Starts 5 right of the field; the + 1 makes up for QRect::right() being the last column
    // inside it.
    m_otpButton = newButtonWithImage(buttonImage, UIImage(),
                                     QRect(fieldFrame.right() + 1 + 5, kRowY, buttonSize.width(), buttonSize.height()),
                                     u"重新获取"_s, QColor(Qt::black), std::nullopt, font, this,
                                     [this] { clickSendOtp(); }, card);
    m_otpButton->setObjectName(u"otpButton"_s);

    m_otpShowLable = new ZQLineLabel(card);
    m_otpShowLable->setObjectName(u"otpShowLable"_s);
    m_otpShowLable->setFont(font);
    m_otpShowLable->setTextColor(ScreenCommon::darkGrey());
    m_otpShowLable->setMaximumRows(3);
    // Sits 6 below the row, at 12 + 30 + 6 = 48 in the card, with a margin of 8 on either side and
    // room for the three rows allowed above.
    m_otpShowLable->setGeometry(8, kRowY + kRowHeight + 6, cardWidth - 16, 3 * ZQLineLabel::kDefaultRowPitch);

    m_pSureButton = LoginCommon::newBigButton(u"确定"_s, kCardY + kCardHeight + 10, this, [this] { clickSure(); }, root);
    m_pSureButton->setObjectName(u"sureButton"_s);

    // The same 309 and 4 as in the login form, so the notice texts of both screens begin at the
    // same x.
    const int noticeX = (PhoneScreen::kWidth - 309) / 2 + 4;
    LoginCommon::newNoticeView(QRect(noticeX, m_pSureButton->geometry().bottom() + 1 + 20,
                                     PhoneScreen::kWidth - 2 * noticeX, 100),
                               kNotice, root);
}

void OtpBindController::fitOtpFieldFont()
{
    // The field is narrow: its placeholder shrinks to fit, typed digits
    // keep the full size.
    int size = 14;
    if (m_otpField->text().isEmpty()) {
        // With the fallback field of 110 the text field is 100 wide and the room is 94. The size
        // falls from 14 one step at a time until ZQOtpManager::kOtpPlaceholder fits, but stops at
        // 9 even if it is still too wide.
        const int room = m_otpField->width() - 6;
        while (size > 9
               && QFontMetricsF(UIFont::systemFontOfSize(size)).horizontalAdvance(ZQOtpManager::kOtpPlaceholder) > room)
            --size;
    }
    m_otpField->setFont(UIFont::systemFontOfSize(size));
}

void OtpBindController::getPhoneNumber()
{
    // Hidden until mobileAnswer decides: it shows the button again on failure, or goes straight on
    // to sendOtp, which keeps it hidden.
    m_otpButton->hide();
    NetController::shareNetController().sendRequestWithID(MobileConnection, u"qryOtpMobile"_s, u"channelType=8"_s, this,
                                                          false);
}

void OtpBindController::sendOtp()
{
    // Without a number the request for it comes first, and its answer calls this method again.
    // That cannot go round in circles, because mobileAnswer calls back only with a number that is
    // not empty, and masking never makes it empty.
    if (m_phoneNumber.isEmpty()) {
        getPhoneNumber();
        return;
    }
    m_otpButton->hide();
    NetController::shareNetController().sendRequestWithID(SendConnection, u"sendSmsOTP"_s,
                                                          u"channelType=8&flag=1&ivrNo="_s, this, false);
}

void OtpBindController::clickSendOtp()
{
    hideKeyboard();
    // The manager is told of the tap before the request goes out. The automatic first sending
    // calls sendOtp directly and skips this step.
    m_otpManager->resendButtonTap();
    sendOtp();
}

void OtpBindController::clickSure()
{
    hideKeyboard();
    const QString otp = m_otpField->text();
    // Only an empty field is stopped here. The length is not checked, so a password that is too
    // short is left to the answer of verifyOTP.
    if (otp.isEmpty()) {
        ZQProgressView::showInView(view(), u"请输入手机动态码"_s, ZQProgressView::TextOnly);
        return;
    }
    startNetAction();
    RequestBody body;
    body.add(u"channelType"_s, u"8"_s).add(u"password"_s, otp).add(u"deviceID"_s, GlobalDataManager::getDeviceId());
    NetController::shareNetController().sendRequestWithID(VerifyConnection, u"verifyOTP"_s, body.toString(), this,
                                                          false);
}

void OtpBindController::backButtonEvents()
{
    // Stopped at once, as the controller may live on for a while during the animated pop.
    if (m_otpManager)
        m_otpManager->timerInvalidate();
    if (auto* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void OtpBindController::hideKeyboard()
{
    m_otpField->resignFirstResponder();
}

bool OtpBindController::textFieldShouldReturn(UITextField*)
{
    // Return submits nothing; the password is sent by the confirm button or the bar of the field.
    return true;
}

void OtpBindController::ZQToolbarConfirm(ZQToolbar*)
{
    clickSure();
}

void OtpBindController::ZQToolbarCancel(ZQToolbar*)
{
    hideKeyboard();
}

void OtpBindController::startNetAction()
{
    // Keeps the customer from leaving by the back button while the verification is under way;
    // verifyAnswer enables it again on every outcome. The number and sending requests do not use
    // this pair.
    m_pLeftButton->setEnabled(false);
    ScreenCommon::showBusy(view(), ZQLocalizedString(u"网络连接中"_s));
}

void OtpBindController::endNetAction()
{
    m_pLeftButton->setEnabled(true);
    ScreenCommon::hideBusy(view());
}

void OtpBindController::callBackWithConnectID(int connectID, const Node& data, int netState)
{
    switch (connectID) {
    case MobileConnection: mobileAnswer(data, netState); break;
    case SendConnection: sendAnswer(data, netState); break;
    case VerifyConnection: verifyAnswer(data, netState); break;
    default: break;
    }
}

void OtpBindController::mobileAnswer(const Node& data, int netState)
{
    // With the button back the customer can try again. As m_phoneNumber is still empty, that tap
    // asks for the number first.
    if (netState != 0) {
        m_otpButton->show();
        return;
    }
    const QString code = data.stringByKey(u"Data/errCode"_s);
    const QString number = data.stringByKey(u"Data/responseBody/mobileNo"_s);
    if (code == u"000"_s && !number.isEmpty()) {
        // Only the masked form is kept, and it is the one the manager and the hook receive. The
        // sending request carries no number.
        m_phoneNumber = maskedMobileNumber(number);
        sendOtp();
        return;
    }
    if (code != u"000"_s)
        LoginCommon::showAlert(data.stringByKey(u"Data/errMsg"_s));
    // Also reached with code "000" and an empty number, in which case there is no alert and only
    // the button returns.
    m_otpButton->show();
}

void OtpBindController::sendAnswer(const Node& data, int netState)
{
    if (netState != 0) {
        m_otpButton->show();
        return;
    }
    if (data.stringByKey(u"Data/errCode"_s) == u"000"_s) {
        // The countdown starts only once the sending is confirmed. Neither this path nor the
        // refusal below shows the button here; both report to the manager, which was given the
        // button.
        m_otpManager->startTimerWithPhoneNumber(m_phoneNumber);
        LoginHooks::run(LoginHooks::Point::OneTimePasswordSent, m_phoneNumber);
        return;
    }
    m_otpManager->otpSendFail();
    LoginCommon::showAlert(data.stringByKey(u"Data/errMsg"_s));
}

void OtpBindController::verifyAnswer(const Node& data, int netState)
{
    endNetAction();
    if (netState != 0) {
        // A failed connection brings no errCode, so the manager gets the fixed code "001". No
        // alert is shown by this method.
        m_otpManager->verfiyWithErrorCode(u"001"_s);
        return;
    }
    const QString code = data.stringByKey(u"Data/errCode"_s);
    if (code == u"000"_s) {
        m_otpManager->verfiySuccess();
        // Set before the notification, so that observers which read the state already find the
        // login complete.
        GlobalDataManager::sharedDataManager().setIsLoginSuccess(true);
        NotificationCenter::defaultCenter().postNotification(u"AppLoginSuccess"_s);
        shakeDcTrack(u"绑定设备成功"_s, ScreenCommon::trackValues(kTrackGroup));
        return;
    }
    // The manager gets the code from the answer, and the alert shows the text sent with it. The
    // login state is untouched, so the customer can enter the password again or ask for another.
    m_otpManager->verfiyWithErrorCode(code);
    LoginCommon::showAlert(data.stringByKey(u"Data/errMsg"_s));
}
