// Screenshots of the common widgets, each over a plain screen presented on
// the home screen, so that returning home between shots removes it.
#include "core/common/localization.h"
#include "platform/ui/uinavigationcontroller.h"
#include "screens/shell/appdelegate.h"
#include "screens/shell/screenshotcatalog.h"
#include "widgets/zqalertview.h"
#include "widgets/zqcolorfield.h"
#include "widgets/zqdatepicker.h"
#include "widgets/zqpickerview.h"
#include "widgets/zqprogressview.h"
#include "widgets/zqshakeanimatedview.h"
#include "widgets/zqtoolbar.h"

#include "platform/ui/uibutton.h"

#include <QLabel>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// Holds the navigation controller that was presented, not the screen inside it, and empties itself
// when that is destroyed.
QPointer<UIViewController> g_demo;

// A titled screen presented over home; what is made for it dies with it.
QWidget* presentDemo(AppDelegate& app, const QString& title)
{
    // Without a home screen the result is null, so callers test the view before they put anything
    // in it.
    UINavigationController* home = app.centerController();
    if (!home)
        return nullptr;
    auto* screen = new UIViewController;
    screen->setTitle(title);
    auto* nav = new UINavigationController(screen);
    home->presentViewController(nav, false);
    g_demo = nav;
    return screen->view();
}

// Call it after presentDemo, which sets the g_demo that the alert's lifetime is tied to. The alert
// is the receiver of the connection, so if it is destroyed first the connection goes with it.
void alertOver(AppDelegate& app, ZQAlertView* alert)
{
    // The alert lies over the whole phone screen; it goes with the demo screen.
    if (g_demo)
        QObject::connect(g_demo, &QObject::destroyed, alert, &QObject::deleteLater);
    alert->show();
}

bool pickerShown(const QWidget* view)
{
    // Searching for the common base class finds the list picker as well as the date picker.
    // Finding one is not enough: it counts as shown only when its dismiss area is enabled.
    const auto* picker = view ? view->findChild<const ZQPickerBase*>() : nullptr;
    return picker && picker->dismissArea()->isEnabled();
}

// Shared by all shots here and overwritten by each set-up, so the picker checks look at the latest
// demo screen; it is null once that screen's view has gone.
QPointer<QWidget> g_view;

const ScreenshotRegistration alertOne({u"widget_alert_one"_s, [](AppDelegate& app) {
    g_view = presentDemo(app, u"账户管理"_s);
    alertOver(app, new ZQAlertView(u"确定"_s, QString(), u"您的登录已超时，请重新登录。"_s));
}, {}});

const ScreenshotRegistration alertTwo({u"widget_alert_two"_s, [](AppDelegate& app) {
    g_view = presentDemo(app, u"账户管理"_s);
    alertOver(app, new ZQAlertView(u"确定"_s, u"取消"_s, QString(), ZQLocalizedString(u"账户管理删除账户"_s), nullptr));
}, {}});

const ScreenshotRegistration alertThree({u"widget_alert_three"_s, [](AppDelegate& app) {
    g_view = presentDemo(app, u"关于"_s);
    alertOver(app, new ZQAlertView(u"立即更新"_s, u"稍后提醒"_s, u"不再提示"_s, u"版本更新"_s,
                                   u"发现新版本 1.3.0：\n1. 收款记录支持按日期查询；\n2. 修复了若干问题。"_s, nullptr));
}, {}});

const ScreenshotRegistration progressText({u"widget_progress_text"_s, [](AppDelegate& app) {
    g_view = presentDemo(app, u"推荐好友"_s);
    if (g_view)
        ZQProgressView::showInView(g_view, u"下载地址已复制"_s, 0, nullptr, false);
}, {}});

const ScreenshotRegistration progressLoading({u"widget_progress_loading"_s, [](AppDelegate& app) {
    g_view = presentDemo(app, u"收款账户管理"_s);
    if (g_view)
        ZQProgressView::showInView(g_view, ZQLocalizedString(u"网络连接中"_s), 1);
}, {}});

const ScreenshotRegistration picker({u"widget_picker"_s, [](AppDelegate& app) {
    g_view = presentDemo(app, u"添加收款账户"_s);
    if (g_view)
        ZQPickerView::pickerViewWithData({u"中国工商银行"_s, u"中国农业银行"_s, u"中国银行"_s, u"中国建设银行"_s,
                                          u"交通银行"_s, u"招商银行"_s},
                                         g_view, nullptr);
}, [](AppDelegate&) { return pickerShown(g_view); }});

const ScreenshotRegistration datePicker({u"widget_datepicker"_s, [](AppDelegate& app) {
    g_view = presentDemo(app, u"记录查询"_s);
    if (!g_view)
        return;
    auto* p = new ZQDatePicker(g_view);
    // The limits are set before the date, which lies inside them. Fixed dates keep the picture the
    // same whatever day it is taken.
    p->setMinimumDate(QDate(2013, 1, 1));
    p->setMaximumDate(QDate(2013, 12, 31));
    p->setDate(QDate(2013, 5, 1));
    p->showInView(g_view);
}, [](AppDelegate&) { return pickerShown(g_view); }});

const ScreenshotRegistration colorField({u"widget_colorfield"_s, [](AppDelegate& app) {
    g_view = presentDemo(app, u"输入账号"_s);
    if (!g_view)
        return;
    auto* label = new QLabel(u"收款账号"_s, g_view);
    label->setObjectName(u"accountLabel"_s);
    label->setGeometry(20, 20, 280, 24);
    label->show();
    auto* field = new ZQColorField(g_view);
    field->setObjectName(u"accountField"_s);
    field->setGeometry(20, 50, 280, 40);
    field->setPlaceholderText(u"请输入收款账号"_s);
    field->setStyleSheet(u"background: white; border: 1px solid #c0c0c0; border-radius: 5px; padding: 0 8px;"_s);
    // The 19 digits go in one at a time, as from a keyboard, so the field handles each of them as
    // it would while a customer types.
    for (const QChar c : u"6222021234567890123"_s)
        field->changTextFieldValue(QString(c));
    auto* bar = new ZQToolbar(nullptr);
    // The toolbar is attached before the field becomes first responder, so it is already there
    // when input begins.
    field->setInputAccessoryView(bar);
    field->show();
    // Qt gives keyboard focus only within the active window, so the window is activated before the
    // field asks for focus.
    field->activateWindow();
    field->becomeFirstResponder();
    // Starts at y 100, clear of the field, which ends at 50 + 40 = 90. The two steps move the
    // animation on by hand, so the picture does not show its very first state.
    auto* shake = new ZQShakeAnimatedView(QRect(0, 100, 320, 120), g_view);
    shake->step();
    shake->step();
    shake->show();
}, {}});

} // namespace
