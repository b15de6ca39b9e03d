#include "screens/shell/appdelegate.h"

#include "core/tracking/analytics.h"
#include "core/tracking/dctrack.h"
#include "platform/ui/phonescreen.h"
#include "platform/ui/phonewindow.h"
#include "platform/ui/sidedrawercontroller.h"
#include "platform/ui/uinavigationcontroller.h"
#include "screens/shell/homeviewcontroller.h"
#include "screens/shell/launchhooks.h"
#include "screens/settings/settingviewcontroller.h"

#include <QEvent>

AppDelegate::AppDelegate(QObject* parent) : QObject(parent) {}

AppDelegate::~AppDelegate() = default;

UINavigationController* AppDelegate::centerController() const { return m_centerController; }
SettingViewController* AppDelegate::leftController() const { return m_leftController; }
SideDrawerController* AppDelegate::drawerController() const { return m_drawerController; }
HomeViewController* AppDelegate::homeViewController() const { return m_homeViewController; }

bool AppDelegate::application(const QVariantMap& launchOptions)
{
    Q_UNUSED(launchOptions)
    LaunchHooks::run(LaunchHooks::Point::CollectionLaunchActions);

    m_window = std::make_unique<PhoneWindow>();
    m_window->setObjectName(QStringLiteral("window"));
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, Qt::white);
    m_window->setPalette(palette);
    m_window->setAutoFillBackground(true);
    // As large as its content even where the platform ignores size hints
    // (offscreen), now and when simulator controls are added: a touch
    // outside the desktop window reaches nothing.
    QWidget* desktop = m_window->desktopWindow();
    desktop->resize(desktop->sizeHint().expandedTo(PhoneScreen::bounds().size()));
    desktop->installEventFilter(this);
    desktop->show();
    desktop->activateWindow();

    LaunchHooks::run(LaunchHooks::Point::LocationEngineStart);

    m_leftController = new SettingViewController(this);
    m_homeViewController = new HomeViewController(this);
    m_centerController = new UINavigationController(m_homeViewController, this);
    m_drawerController = new SideDrawerController(m_centerController, m_leftController, this);
    m_window->setRootViewController(m_drawerController);

    // The navigation bars draw their own background picture; nothing to set.
    // Shake-to-undo does not exist on the desktop, so shakes already reach
    // the shake detection.

    shakeDcTrack(QStringLiteral("加载应用"), {});
    LaunchHooks::run(LaunchHooks::Point::LaunchPageReport);
    return true;
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest && m_window && watched == m_window->desktopWindow()) {
        QWidget* desktop = m_window->desktopWindow();
        const QSize wanted = desktop->sizeHint().expandedTo(desktop->size());
        if (wanted != desktop->size())
            desktop->resize(wanted);
    }
    return QObject::eventFilter(watched, event);
}

void AppDelegate::applicationWillTerminate()
{
    shakeDcTrack(QStringLiteral("应用退出"), {});
    LaunchHooks::run(LaunchHooks::Point::TerminationPageReport);
    // The run loop ends after this: give the queued reports a moment to go.
    Analytics::sharedTracker().flushBeforeExit(kTerminationFlushMs);
}
