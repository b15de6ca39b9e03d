// The login and the device binding in the screenshot run, empty, filled
// in, and with a countdown running, so that a run without a server still
// shows every state a customer meets.

#include "core/store/globaldatamanager.h"
#include "platform/ui/uinavigationcontroller.h"
#include "screens/login/loginviewcontroller.h"
#include "screens/login/otp/otpbindcontroller.h"
#include "screens/shell/appdelegate.h"
#include "screens/shell/screenshotcatalog.h"
#include "widgets/uitextfield.h"
#include "widgets/zqasyncimagecodeview.h"
#include "platform/simulator/phonebanner.h"
#include "platform/ui/uibutton.h"
#include "widgets/zqotpmanager.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

QPointer<LoginViewController>& shownLogin()
{
    static QPointer<LoginViewController> login;
    return login;
}

QPointer<OtpBindController>& shownBind()
{
    static QPointer<OtpBindController> bind;
    return bind;
}

void showLogin(AppDelegate& app)
{
    GlobalDataManager::sharedDataManager().setIsLoginSuccess(false);
    auto* login = new LoginViewController;
    app.centerController()->pushViewController(login, false);
    shownLogin() = login;
}

// Without a bank the picture fails and shows its refresh picture.
bool loginReady()
{
    return shownLogin() && shownLogin()->isViewLoaded() && !shownLogin()->asyncImageView()->isLoading();
}

void showBind(AppDelegate& app)
{
    auto* bind = new OtpBindController;
    app.centerController()->pushViewController(bind, false);
    shownBind() = bind;
}

bool bindReady()
{
    return shownBind() && shownBind()->isViewLoaded();
}

const ScreenshotRegistration g_login({u"login"_s, &showLogin, [](AppDelegate&) { return loginReady(); }});

const ScreenshotRegistration g_loginFilled({u"login_filled"_s,
                                            [](AppDelegate& app) {
                                                showLogin(app);
                                                shownLogin()->userName()->setText(u"zhangsan"_s);
                                                shownLogin()->userSec()->setText(u"abc12345"_s);
                                                shownLogin()->userCode()->setText(u"K7WP"_s);
                                                shownLogin()->actionOfSortUser();
                                            },
                                            [](AppDelegate&) { return loginReady(); }});

// Once the number query has failed (no bank), the countdown starts as
// after a message sent.
bool counting()
{
    if (!bindReady())
        return false;
    ZQOtpManager* otp = shownBind()->otpManager();
    if (!otp->isCounting() && shownBind()->otpButton()->isVisible())
        otp->startTimerWithPhoneNumber(u"138****8002"_s);
    return otp->isCounting() && otp->timerCount() < ZQOtpManager::kValiditySeconds;
}

// Typing the code: the form moves up for the keyboard and its bar.
const ScreenshotRegistration g_loginKeyboard({u"login_keyboard"_s,
                                              [](AppDelegate& app) {
                                                  showLogin(app);
                                                  shownLogin()->userName()->setText(u"zhangsan"_s);
                                                  shownLogin()->userSec()->setText(u"abc12345"_s);
                                                  shownLogin()->userCode()->setFocus();
                                              },
                                              [](AppDelegate&) { return loginReady(); }});

const ScreenshotRegistration g_bind({u"otp_bind"_s, &showBind, [](AppDelegate&) { return counting(); }});

const ScreenshotRegistration g_bindExpired({u"otp_bind_expired"_s,
                                            [](AppDelegate& app) {
                                                showBind(app);
                                                shownBind()->otpManager()->startTimerWithPhoneNumber(u"138****8002"_s);
                                                shownBind()->otpManager()->otherVerfiyFail();
                                            },
                                            [](AppDelegate&) { return bindReady(); }});

// The text message banner as a person sees it (screenshots leave the real
// one out, since it carries a one-time password; this one is a sample).
const ScreenshotRegistration g_smsBanner(
    {u"otp_sms_banner"_s,
     [](AppDelegate& app) {
         showBind(app);
         PhoneBanner::showBanner(u"sampleSmsBanner"_s, u"短信  13800138002"_s,
                                 u"【Norvane银行】您正在绑定设备，手机动态密码为123456，120秒内有效，请勿向任何人泄露。"_s);
     },
     [](AppDelegate&) { return counting(); }},
    // The sample goes with its shot, not into the next ones.
    {false, [](AppDelegate&) { delete PhoneBanner::current(u"sampleSmsBanner"_s); }});

} // namespace
