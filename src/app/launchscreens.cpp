// The launch screens in the screenshot run: the launch picture, the notice,
// the upgrade and maintenance alerts, the terms and the first-use guide.

#include "core/tree/xmltreebuilder.h"
#include "platform/ui/phonewindow.h"
#include "screens/launch/zqhintmessageview.h"
#include "screens/launch/zqshakeloadingview.h"
#include "screens/shell/appdelegate.h"
#include "screens/shell/homeviewcontroller.h"
#include "screens/shell/screenshotcatalog.h"
#include "screens/terms/protocolview.h"
#include "screens/terms/protocolviewcontroller.h"
#include "widgets/zqalertview.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// Null before the app has a window; callers pass it on as the parent.
QWidget* phoneScreen(AppDelegate& app)
{
    return app.window() ? app.window()->screen() : nullptr;
}

// Sample notice in the shape of the configuration tree, so the shot needs no server. g_notice
// parses it and gives the tree to the notice view's own reader.
const QByteArray kNoticeConfig = R"xml(<Application>
  <NoticeViewer>
    <title>尊敬的Norvane银行客户：</title>
    <contentList>
      <Element><text>为提升服务质量，我行将于12月20日凌晨0:00至6:00进行系统升级。</text></Element>
      <Element><text>升级期间摇一摇转账暂停服务，给您带来的不便敬请谅解。</text></Element>
    </contentList>
    <footerName>Norvane银行股份有限公司</footerName>
    <footerDate>2026年12月18日</footerDate>
  </NoticeViewer>
</Application>)xml";

// What a shot put up; taken away after it, so that it never shows in the
// next one (a deleted widget goes only when the run's loop turns again).
QList<QPointer<QWidget>>& shown()
{
    // Created on first call, so it does not depend on the order in which static objects are set
    // up. The guarded pointers turn null when a widget is deleted elsewhere, for instance by its
    // parent.
    static QList<QPointer<QWidget>> widgets;
    return widgets;
}

// Whatever a shot puts on screen has to pass through here, or takeAway() will not find it.
QWidget* keep(QWidget* w)
{
    shown().append(w);
    return w;
}

// Runs as the clean-up of each shot registered with kTakeAway.
void takeAway(AppDelegate&)
{
    for (const QPointer<QWidget>& w : std::as_const(shown())) {
        // A widget that is already gone reads as null and is skipped.
        if (w) {
            // Hiding works at once, while the deletion waits for the event loop.
            w->hide();
            w->deleteLater();
        }
    }
    // The next shot starts with an empty list; otherwise these widgets, not yet deleted, would be
    // handled again.
    shown().clear();
}

// Must stay above the registrations: static objects in one source file are set up from top to
// bottom, and those below read this one.
const ScreenshotCatalog::Options kTakeAway{false, takeAway};

// The launch picture, as the checks show it behind their alerts: the
// spinner stops while an alert is up.
void launchPicture(AppDelegate& app, bool spinning)
{
    auto* picture = new ZQShakeLoadingView(QRect(), phoneScreen(app), ZQShakeLoadingView::Checks::ShowOnly);
    if (!spinning)
        picture->stopAllTimer();
    keep(picture);
}

// Shared by the alert shots. The picture is made first and the alert shown last, so the alert
// comes up over it. The alerts are created without a parent, so keep() is what gets them deleted.
void alert(AppDelegate& app, ZQAlertView* a)
{
    launchPicture(app, false);
    keep(a);
    a->show();
}

// The one shot that leaves the picture's timers running.
const ScreenshotRegistration g_loading({u"launch_loading"_s, [](AppDelegate& app) { launchPicture(app, true); }, {}},
                                       kTakeAway);

// During maintenance the notice comes up over the launch picture.
const ScreenshotRegistration g_notice({u"launch_notice"_s, [](AppDelegate& app) {
    launchPicture(app, false);
    // Parsed when the shot is taken, not at program start, so an ordinary run does no work for it.
    const Node config = XmlTreeBuilder::parse(kNoticeConfig).tree;
    keep(new ZQHintMessageView(u"确定"_s, ZQHintMessageView::handlePopHintMegData(config), nullptr));
}, {}}, kTakeAway);

const ScreenshotRegistration g_offered({u"launch_upgrade_offered"_s, [](AppDelegate& app) {
    alert(app, new ZQAlertView(u"不再提示"_s, u"下次再说"_s, u"立即升级"_s, u"升级提示"_s,
                               u"新版本已发布，建议您立即升级。"_s, nullptr));
}, {}}, kTakeAway);

const ScreenshotRegistration g_required({u"launch_upgrade_required"_s, [](AppDelegate& app) {
    alert(app, new ZQAlertView(u"立即升级"_s, QString(), u"升级提示"_s, u"您的版本过低，请升级到最新版本后使用。"_s, nullptr));
}, {}}, kTakeAway);

const ScreenshotRegistration g_maintenance({u"launch_maintenance"_s, [](AppDelegate& app) {
    alert(app, new ZQAlertView(u"确定"_s, QString(),
                               u"尊敬的客户: \n       我行目前正在对创新网银进行系统维护,期间将暂停使用。不便之处,敬请谅解!"_s,
                               nullptr));
}, {}}, kTakeAway);

const ScreenshotRegistration g_configError({u"launch_config_error"_s, [](AppDelegate& app) {
    alert(app, new ZQAlertView(u"退出"_s, u"重试"_s, u"网络链接超时，请检查您的网络设置或重试。"_s, nullptr));
}, {}}, kTakeAway);

// The terms are presented by the home controller and never go through keep(), which is why this
// shot is registered without kTakeAway.
const ScreenshotRegistration g_terms({u"terms"_s, [](AppDelegate& app) {
    HomeViewController* home = app.homeViewController();
    if (!home)
        return;
    // Presenting comes first, as the controller is asked for only afterwards; if there is none,
    // the sample text is skipped. The text is given inline, so the page does not depend on a
    // server.
    home->presentProtocolView();
    if (ProtocolViewController* terms = home->protocolViewController())
        terms->protocolView()->loadHTMLString(
            u"<html><body><h3>摇一摇转账服务用户许可协议</h3>"
            "<p>欢迎使用Norvane银行摇一摇转账服务（以下简称“本服务”）。</p>"
            "<p>一、您使用本服务付款前，须使用本行网银用户名和密码登录，并在首次使用的设备上完成设备绑定。</p>"
            "<p>二、您应妥善保管用户名、登录密码、取款密码和手机动态密码，不得向任何人泄露。</p>"
            "<p>三、付款前请仔细核对收款人姓名、开户行和账号；付款一经提交，银行即按您的指令办理。</p>"
            "<p>四、本服务需要获取您的位置信息，仅用于匹配同时摇动手机的付款人和收款人。</p>"
            "<p>五、点击“同意”即表示您已阅读并同意本协议的全部内容。</p></body></html>"_s);
}, {}});

const ScreenshotRegistration g_guide({u"first_use_guide"_s, [](AppDelegate& app) {
    if (HomeViewController* home = app.homeViewController()) {
        // The guide is built by this call and fetched from the home controller after it. keep()
        // hands it to takeAway(), which deletes it though the controller made it; should the fetch
        // give null, the clean-up passes over it.
        home->initDirectView();
        keep(home->directView());
    }
}, {}}, kTakeAway);

} // namespace
