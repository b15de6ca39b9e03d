/*
 * Builds the login form, checks the input locally and then takes the customer through up to two
 * requests. clickLogin sends the encrypted password with the picture code; loginAnswer either ends
 * the attempt with a notice or asks for the user data, and userInfoAnswer makes the final
 * decision. The controls stay disabled and the busy display stays up from the first request until
 * the last answer. The bound state is stored from the first answer and used in the second. The
 * tick box flag decides what is saved as the remembered name, and it also follows edits of the
 * name field.
 */
#include "screens/login/loginviewcontroller.h"

#include "core/common/localization.h"
#include "core/common/notificationcenter.h"
#include "core/common/profile.h"
#include "core/net/netcontroller.h"
#include "core/net/requestbody.h"
#include "core/security/signencrypt.h"
#include "core/store/globaldatamanager.h"
#include "core/tracking/dctrack.h"
#include "core/version/controllerversiontool.h"
#include "platform/ui/phonescreen.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uifont.h"
#include "platform/ui/uiimageview.h"
#include "platform/ui/uinavigationcontroller.h"
#include "platform/ui/uiscrollview.h"
#include "screens/login/logincommon.h"
#include "screens/login/loginhooks.h"
#include "screens/login/otp/otpbindcontroller.h"
#include "screens/common/screencommon.h"
#include "widgets/controlfactory.h"
#include "widgets/uitextfield.h"
#include "widgets/zqasyncimagecodeview.h"
#include "widgets/zqprogressview.h"
#include "widgets/zqtextformatview.h"
#include "widgets/zqtoolbar.h"

#include <QKeyEvent>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {
const QString kTrackGroup = u"绑定"_s;
const QString kNotice = u"提示：\n付款和记录查询需要先用Norvane网银账户登录。\n收款无需登录，且可以支持他行用户。"_s;
const QString kMissingKey = u"客户端缺少密码加密公钥的配置，无法登录。请安装完整的客户端后再试。"_s;
// Tops of the three rows. At the fallback height of 44 they leave gaps of 15: 15 + 44 + 15 = 74
// and 74 + 44 + 15 = 133, and the login button at 192 follows 15 below the last row.
constexpr int kRowYs[] = {15, 74, 133};
constexpr int kPictureWidth = 57;
constexpr int kPictureHeight = 24;

bool isAsciiLetterOrDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// NSString-style boolean: after blanks, a sign and zeros, Y, T or 1-9.
bool boolValue(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t.at(i) == u'+' || t.at(i) == u'-'))
        ++i;
    while (i < t.size() && t.at(i) == u'0')
        ++i;
    // Blanks, a sign and zeros alone count as false, so "", "0" and "-00" are false. "007" stops
    // at the 7 and is true, and so is "Yes"; "no" stops at the n and is false.
    if (i >= t.size())
        return false;
    const QChar c = t.at(i);
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}
} // namespace

LoginViewController::LoginViewController(QObject* parent) : ZQCallBackController(parent)
{
    setObjectName(u"LoginViewController"_s);
}

LoginViewController::~LoginViewController() = default;

void LoginViewController::viewDidLoad()
{
    setTitle(u"登录"_s);
    addViews();
    shakeDcTrack(u"登录Kaveo"_s, ScreenCommon::trackValues(kTrackGroup));
}

UITextField* LoginViewController::newField(int tag, const QString& placeholder, const QRect& frame, QWidget* parent)
{
    auto* field = new UITextField(parent);
    field->setTag(tag);
    field->setGeometry(frame);
    field->setPlaceholderText(placeholder);
    field->setFont(UIFont::boldSystemFontOfSize(16));
    field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    field->setStyleSheet(LoginCommon::fieldStyleSheet());
    field->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText | Qt::ImhLatinOnly);
    field->setDelegate(this);
    // The bar carries the tag of its field. ZQToolbarConfirm gets only the bar, and tells by this
    // tag whether to log in or just to end editing.
    auto* bar = new ZQToolbar(this);
    bar->setObjectName(u"toolbar_%1"_s.arg(tag));
    bar->setTag(tag);
    field->setInputAccessoryView(bar);
    return field;
}

void LoginViewController::addViews()
{
    QWidget* root = view();
    const QRect appFrame = PhoneScreen::applicationFrame();
    const int visibleHeight = appFrame.height() - PhoneScreen::kNavigationBarHeight;

    auto* background = newImageViewWithImage(UIImage::imageNamed(u"common_img_bg.png"_s),
                                             QRect(0, 0, PhoneScreen::kWidth, visibleHeight), root);
    background->setObjectName(u"backgroundImage"_s);

    m_pLeftButton = ScreenCommon::newBackButton(this, [this] {
        if (auto* nav = navigationController())
            nav->popViewControllerAnimated(true);
    });
    m_pLeftButton->setObjectName(u"pLeftButton"_s);
    setLeftBarButtonItem(m_pLeftButton);

    m_scrollerView = new UIScrollView(root);
    m_scrollerView->setObjectName(u"scrollerView"_s);
    m_scrollerView->setGeometry(0, 0, PhoneScreen::kWidth, visibleHeight);
    // One more than the visible height, so the content exceeds the frame even when nothing is cut
    // off.
    m_scrollerView->setContentSize(QSize(PhoneScreen::kWidth, visibleHeight + 1));
    QWidget* content = m_scrollerView->contentView();

    // A tap anywhere between the controls ends editing.
    auto* backdrop = new UIButton(content);
    // Created before the rows and buttons, because later siblings lie above earlier ones in Qt.
    // Added after them it would cover them and take their taps.
    backdrop->setObjectName(u"hideKeyboardButton"_s);
    backdrop->setGeometry(0, 0, PhoneScreen::kWidth, visibleHeight);
    connect(backdrop, &UIButton::tapped, this, &LoginViewController::hidenKeyboard);

    const UIImage rowImage =
        UIImage::imageNamed(u"login_field_input.png"_s).resizableImageWithCapInsets(15, 50, 15, 50);
    // Without the picture the layout still needs a size, so 240 by 44 stands in. The height counts
    // for all three rows, the width only for the code row.
    const QSize imageSize = rowImage.isNull() ? QSize(240, 44) : rowImage.size();
    const int rowX = (PhoneScreen::kWidth - kRowWidth) / 2;
    const QString placeholders[] = {u"Kaveo用户名"_s, u"Kaveo密码"_s, u"验证码"_s};
    const int tags[] = {UserNameTag, UserSecTag, UserCodeTag};
    UITextField* fields[3] = {};
    QRect codeRow;
    // The arrays are parallel: index 0 is the name, 1 the password and 2 the code, with the tag
    // and placeholder at the same index. The code row keeps the width of the picture instead of
    // kRowWidth, which leaves room on its right for the code image. The text field is 10 narrower
    // than its row on either side.
    for (int i = 0; i < 3; ++i) {
        const QRect row(rowX, kRowYs[i], i == 2 ? imageSize.width() : kRowWidth, imageSize.height());
        auto* rowView = newImageViewWithImage(rowImage, row, content);
        rowView->setObjectName(u"fieldRow_%1"_s.arg(i));
        fields[i] = newField(tags[i], placeholders[i], row.adjusted(10, 0, -10, 0), content);
        if (i == 2)
            codeRow = row;
    }
    m_userName = fields[0];
    m_userName->setObjectName(u"userName"_s);
    m_userSec = fields[1];
    m_userSec->setObjectName(u"userSec"_s);
    m_userSec->setSecureTextEntry(true);
    // This replaces the hints from newField instead of adding to them, so ImhNoPredictiveText has
    // to be named again.
    m_userSec->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText);
    m_userSec->installEventFilter(this);
    m_userCode = fields[2];
    m_userCode->setObjectName(u"userCode"_s);

    // The picture sits 5 right of the code row, centred on it; a wider
    // transparent button over it reloads it.
    const QRect picture(codeRow.right() + 1 + 5, codeRow.top() + (codeRow.height() - kPictureHeight) / 2,
                        kPictureWidth, kPictureHeight);
    // QRect::right() is left + width - 1, hence the + 1 before the gap of 5. With the 240 by 44
    // fallback the picture starts at rowX + 245, and its top is 133 + (44 - 24) / 2 = 143.
    m_asyncImageView = new ZQAsyncImageCodeView(picture, content);
    m_pReloadButton = new UIButton(content);
    m_pReloadButton->setObjectName(u"reloadImageButton"_s);
    // Starts at the edge of the code row and reaches past the picture: 5 + 57 + 8 = 70. It is
    // created after the picture and therefore lies on top of it and gets the tap.
    m_pReloadButton->setGeometry(picture.left() - 5, m_userCode->y(), 70, m_userCode->height());
    connect(m_pReloadButton, &UIButton::tapped, this, &LoginViewController::clickLoadImageCode);

    m_LoginButton = LoginCommon::newBigButton(u"登录"_s, 192, this, [this] { clickLogin(); }, content);
    m_LoginButton->setObjectName(u"LoginButton"_s);

    const int boxX = (PhoneScreen::kWidth - kRowWidth) / 2 + 4;
    const int boxY = m_LoginButton->geometry().bottom() + 1 + 10;
    m_buttonSortUser = new UIButton(content);
    m_buttonSortUser->setObjectName(u"buttonSortUser"_s);
    m_buttonSortUser->setGeometry(boxX, boxY, 25, 25);
    connect(m_buttonSortUser, &UIButton::tapped, this, &LoginViewController::actionOfSortUser);
    m_pSortUserArea = new UIButton(content);
    m_pSortUserArea->setObjectName(u"sortUserArea"_s);
    // A larger target around the 25 by 25 box: it begins 5 left of it and 5 above it, ends 5 below
    // it and runs on under the label. Both buttons call the same action, but a tap reaches only
    // the upper one, so the flag flips once.
    m_pSortUserArea->setGeometry(boxX - 5, boxY - 5, 130, 35);
    connect(m_pSortUserArea, &UIButton::tapped, this, &LoginViewController::actionOfSortUser);
    QLabel* remember = newLabelWithText(u"记住用户名"_s, QRect(boxX + 25 + 5, boxY + 2, 100, 20),
                                        UIFont::systemFontOfSize(16), ScreenCommon::darkGrey(), content);
    remember->setObjectName(u"sortUserLabel"_s);
    // The label lies over the larger target and lets the mouse through, so a tap on the words
    // toggles the box too.
    remember->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The box was created before the larger target and would otherwise lie beneath it.
    m_buttonSortUser->raise();

    LoginCommon::newNoticeView(QRect(boxX, boxY + 25 + 20, PhoneScreen::kWidth - 2 * boxX, 100), kNotice, content);

    const QString remembered = Profile::current().preferenceString(kLoginUserNameKey);
    // An empty preference means that no name is remembered, which is also how clickLogin stores an
    // unticked box. The flag must be set before showSortUserImage draws it.
    m_isShowUserImageFlag = !remembered.isEmpty();
    if (m_isShowUserImageFlag)
        m_userName->setText(remembered);
    showSortUserImage();

    m_asyncImageView->loadImage();
}

bool LoginViewController::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends ShortcutOverride ahead of the key press to ask whether the widget wants the key.
    // Both are taken here: accepting the first keeps the keys from being used as a shortcut
    // elsewhere, and returning true for the press keeps it from the field.
    if (watched == m_userSec && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut)) {
            event->accept();
            return true;
        }
    }
    return ZQCallBackController::eventFilter(watched, event);
}

void LoginViewController::showSortUserImage()
{
    // Picture and selected state both come from the flag, so call this after every change of
    // m_isShowUserImageFlag.
    m_buttonSortUser->setBackgroundImage(UIImage::imageNamed(
        m_isShowUserImageFlag ? u"login_btn_sortNameSel.png"_s : u"login_btn_sortNameNor.png"_s));
    m_buttonSortUser->setSelected(m_isShowUserImageFlag);
}

void LoginViewController::actionOfSortUser()
{
    // Only the flag changes here. The stored name is touched by clickLogin, so leaving the screen
    // without a login attempt keeps the old preference.
    m_isShowUserImageFlag = !m_isShowUserImageFlag;
    showSortUserImage();
}

void LoginViewController::clickLoadImageCode()
{
    m_asyncImageView->loadImage();
}

void LoginViewController::scrollTo(int offset)
{
    m_scrollerView->setContentOffset(QPoint(0, offset), true, kKeyboardScrollMs);
}

void LoginViewController::hidenKeyboard()
{
    for (UITextField* f : {m_userName, m_userSec, m_userCode})
        f->resignFirstResponder();
    // No animation is started when the content is already at the top.
    if (m_scrollerView->contentOffset().y() > 0)
        scrollTo(0);
}

void LoginViewController::textFieldDidBeginEditing(UITextField* field)
{
    field->setClearButtonEnabled(true);
    const int offset = m_scrollerView->contentOffset().y();
    // The form only moves up here, never back down. On a screen up to 480 high, going from the
    // password at offset 30 to the code scrolls to 120, since 30 <= 119. Going back to the
    // password leaves 120 as it is, since it is above 29. The name field needs no scrolling, and
    // hidenKeyboard returns to 0.
    if (field == m_userCode && PhoneScreen::height() <= 480) {
        if (offset <= 119)
            scrollTo(120);
    } else if (field == m_userSec || field == m_userCode) {
        if (offset <= 29)
            scrollTo(30);
    }
}

void LoginViewController::textFieldDidEndEditing(UITextField* field)
{
    field->setClearButtonEnabled(false);
    if (field != m_userName)
        return;
    const QString remembered = Profile::current().preferenceString(kLoginUserNameKey);
    if (remembered.isEmpty())
        return;
    // Once a name is stored, the box follows the text: with "user1" stored, ending the edit at
    // "user2" unticks it, and typing "user1" again ticks it. With nothing stored the function has
    // already returned, so the customer's own choice stays.
    m_isShowUserImageFlag = m_userName->text() == remembered;
    showSortUserImage();
}

bool LoginViewController::textFieldShouldChangeCharactersInRange(UITextField* field, int, int length,
                                                                 const QString& replacement)
{
    // An empty replacement is a deletion, which cannot break a length limit.
    if (replacement.isEmpty())
        return true;
    // One character per change: pasting is refused.
    if (replacement.size() > 1)
        return false;
    // The length after the change: the selected characters go and exactly one comes in. With 18
    // characters and no selection the result is 19 and the key is refused; with one of them
    // selected it is 18 and the key is accepted. The user name has no limit here.
    const qsizetype resulting = field->text().size() - length + 1;
    if (field == m_userSec)
        return resulting <= kPasswordMaxLength;
    // The check compares plain ASCII ranges, so full-width digits and accented letters are
    // refused, though QChar would class them as digits or letters.
    if (field == m_userCode)
        return resulting <= kCodeLength && isAsciiLetterOrDigit(replacement.at(0));
    return true;
}

bool LoginViewController::textFieldShouldReturn(UITextField* field)
{
    // Return walks from the name to the password to the code. The code field only ends editing;
    // logging in takes the button or the confirm key of its bar.
    if (field == m_userName) {
        m_userSec->becomeFirstResponder();
        return false;
    }
    if (field == m_userSec) {
        m_userCode->becomeFirstResponder();
        return false;
    }
    hidenKeyboard();
    return true;
}

void LoginViewController::ZQToolbarConfirm(ZQToolbar* toolbar)
{
    // A null bar is treated like that of the name or password field and just ends editing.
    if (toolbar && toolbar->tag() == UserCodeTag)
        clickLogin();
    else
        hidenKeyboard();
}

void LoginViewController::ZQToolbarCancel(ZQToolbar*)
{
    hidenKeyboard();
}

void LoginViewController::showNote(const QString& text)
{
    ZQProgressView::showInView(view(), text, ZQProgressView::TextOnly);
}

void LoginViewController::clickLogin()
{
    // Has to come before the name is saved: the end of editing can still change the tick box flag
    // through textFieldDidEndEditing.
    hidenKeyboard();
    // Remembered (or forgotten) before any check.
    Profile::current().setPreference(kLoginUserNameKey, m_isShowUserImageFlag ? m_userName->text() : QString());

    // The fields are checked from top to bottom and the first failure ends the attempt. Nothing
    // has been sent by then, so the code picture stays usable and is not reloaded.
    if (m_userName->text().isEmpty()) {
        showNote(u"请输入用户名"_s);
        return;
    }
    if (m_userSec->text().isEmpty()) {
        showNote(u"请输入密码"_s);
        return;
    }
    if (m_userCode->text().isEmpty()) {
        showNote(u"请输入验证码"_s);
        return;
    }
    // Typing is capped at kCodeLength by the delegate, so this mainly catches a code that is too
    // short, such as "ab1".
    if (m_userCode->text().size() != kCodeLength) {
        showNote(u"请输入4位验证码"_s);
        return;
    }
    // Asked before encoding, so that a missing key gets its own alert and is not reported below as
    // a badly formed password.
    if (!SignEncrypt::hasRsaModulus()) {
        LoginCommon::showAlert(kMissingKey);
        return;
    }
    const QString pin = SignEncrypt::stringByRsaEncodingWith(m_userSec->text());
    if (pin.isEmpty()) {
        // Only a password longer than the PIN block holds gets here.
        m_userSec->clear();
        showNote(u"密码格式不正确，请重新输入"_s);
        return;
    }
    RequestBody body;
    // The password goes into the body only in its encrypted form, as rsaPin. The answer comes back
    // to callBackWithConnectID under LoginConnection.
    body.add(u"channelType"_s, u"8"_s)
        .add(u"userId"_s, m_userName->text())
        .add(u"rsaPin"_s, pin)
        .add(u"vCode"_s, m_userCode->text())
        .add(u"version"_s, ControllerVersionTool::getCurVersion())
        .add(u"deviceID"_s, GlobalDataManager::getDeviceId());
    NetController::shareNetController().sendRequestWithID(LoginConnection, u"newLogin2"_s, body.toString(), this, true);
    // Disables the login button along with the other controls, so a second tap cannot start
    // another attempt before the answer.
    startNetAction();
}

void LoginViewController::setControlsEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_userName, m_userSec, m_userCode, m_pLeftButton, m_LoginButton,
                                                      m_buttonSortUser, m_pSortUserArea, m_asyncImageView,
                                                      m_pReloadButton})
        if (w)
            w->setEnabled(enabled);
}

void LoginViewController::disableAllControl()
{
    setControlsEnabled(false);
}

void LoginViewController::enableAllControl()
{
    setControlsEnabled(true);
}

void LoginViewController::startNetAction()
{
    disableAllControl();
    ScreenCommon::showBusy(view(), ZQLocalizedString(u"网络连接中"_s));
}

void LoginViewController::endNetAction()
{
    enableAllControl();
    ScreenCommon::hideBusy(view());
}

void LoginViewController::resetCode()
{
    m_userCode->clear();
    // A screen on its way out loads nothing more.
    if (!isClosing())
        m_asyncImageView->loadImage();
}

void LoginViewController::callBackWithConnectID(int connectID, const Node& data, int netState)
{
    // The id given with the request picks the handler; an answer with another id is ignored.
    if (connectID == LoginConnection)
        loginAnswer(data, netState);
    else if (connectID == UserInfoConnection)
        userInfoAnswer(data, netState);
}

void LoginViewController::loginAnswer(const Node& data, int netState)
{
    // The controls come back first, while the busy display stays until endNetAction. The path that
    // sends the second request disables them again.
    enableAllControl();
    if (netState == 0) {
        const QString code = data.stringByKey(u"Data/errCode"_s);
        if (code == u"000"_s) {
            // Stored now because userInfoAnswer needs it later to choose between finishing the
            // login and opening the binding screen.
            GlobalDataManager::sharedDataManager().setIsBindSuccess(
                boolValue(data.stringByKey(u"Data/responseBody/isBind"_s)));
            const QString isBank = data.stringByKey(u"Data/responseBody/isBank"_s);
            const QString isTolmarUser = data.stringByKey(u"Data/responseBody/isTolmarUser"_s);
            // Only "1" continues. The busy display is left up, so both requests look like one
            // wait, and the code is not reset yet: userInfoAnswer does that whichever way it ends.
            if (isBank == u"1"_s) {
                disableAllControl();
                NetController::shareNetController().sendRequestWithID(UserInfoConnection, u"queryUserInfo"_s,
                                                                      u"channelType=8"_s, this, false);
                return;
            }
            // The general notice is the default. isBank "0" selects the ordinary customer's text,
            // and "2" selects the Tolmar text only together with isTolmarUser "1"; "2" with "0",
            // or an isBank of "3", keeps the default.
            QString key = u"其他用户登录提示"_s;
            if (isBank == u"0"_s)
                key = u"普通网银登录提示"_s;
            else if (isBank == u"2"_s && isTolmarUser == u"1"_s)
                key = u"Tolmar用户登录提示"_s;
            LoginCommon::showAlert(ZQLocalizedString(key));
            resetCode();
            endNetAction();
            shakeDcTrack(u"非高级网银用户不可用的提示框"_s, ScreenCommon::trackValues(kTrackGroup));
            return;
        }
        // A wrong password, or one locked after wrong ones, is typed anew.
        if (code == u"102"_s || code == u"107"_s)
            m_userSec->clear();
        LoginCommon::showAlert(data.stringByKey(u"Data/errMsg"_s));
    }
    // Refused logins and failed connections both end here. With a nonzero netState the answer is
    // not read and this method shows no message.
    resetCode();
    endNetAction();
}

void LoginViewController::userInfoAnswer(const Node& data, int netState)
{
    // Ends the wait begun in clickLogin before any branch, so each outcome leaves the form usable.
    endNetAction();
    if (netState == 0) {
        const QString code = data.stringByKey(u"Data/errCode"_s);
        if (code == u"000"_s) {
            GlobalDataManager& store = GlobalDataManager::sharedDataManager();
            // The whole answer is stored before the customer type is looked at, so it is there for
            // refused customers too.
            store.dataDic().insert(kGlobalDataManager_UserInfo, QVariant::fromValue(data));
            const QString userType = data.stringByKey(u"Data/responseBody/userType"_s);
            // The tests narrow down in order: userType "0" is refused, then everything other than
            // "1", then "1" with isSetTool "0". What remains is "1" with any other isSetTool
            // value, and that customer goes on.
            if (userType == u"0"_s) {
                LoginCommon::showAlert(ZQLocalizedString(u"普通网银登录提示"_s));
            } else if (userType != u"1"_s) {
                LoginCommon::showAlert(ZQLocalizedString(u"其他用户登录提示"_s));
            } else if (data.stringByKey(u"Data/responseBody/isSetTool"_s) == u"0"_s) {
                LoginCommon::showAlert(ZQLocalizedString(u"非安全用户登录提示"_s));
                shakeDcTrack(u"未设置手机银行安全工具用户不可用的提示框"_s, ScreenCommon::trackValues(kTrackGroup));
            } else {
                const QString partyNo = data.stringByKey(u"Data/responseBody/partyNo"_s);
                // Runs for bound and unbound devices alike, before the binding screen opens or the
                // notification is posted. A hook must therefore not assume that isLoginSuccess is
                // already set.
                LoginHooks::run(LoginHooks::Point::LoginSucceeded, partyNo);
                // The list alternates names and values: WT.seg_1 carries the party number,
                // WT.pn_sku and WT.page_name carry fixed texts.
                shakeDcTrack(u"登录成功"_s, {u"WT.seg_1"_s, partyNo, u"WT.pn_sku"_s, u"登录"_s, u"WT.page_name"_s,
                                            u"登录成功"_s});
                // The next attempt, if any, needs a fresh picture; the
                // screen may close on the notification below.
                resetCode();
                if (store.isBindSuccess()) {
                    // Set before the notification, so that its observers already find the login
                    // marked as done. The fields are emptied first as well, with the name kept
                    // only while the box is ticked.
                    store.setIsLoginSuccess(true);
                    m_userSec->clear();
                    if (!m_isShowUserImageFlag)
                        m_userName->clear();
                    NotificationCenter::defaultCenter().postNotification(u"AppLoginSuccess"_s);
                } else if (auto* nav = navigationController()) {
                    // The login is not marked as done on this path; OtpBindController does so once
                    // the one-time password is accepted.
                    nav->pushViewController(new OtpBindController, true);
                }
                // Skips the resetCode at the end, which has already run on this path.
                return;
            }
        } else {
            LoginCommon::showAlert(data.stringByKey(u"Data/errMsg"_s));
        }
    }
    // Reached after a refusal, an error code or a failed connection.
    resetCode();
}
