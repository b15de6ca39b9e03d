// The application shell: launch order, window composition, the home view's
// layout, the side drawer with its cover button and the navigation bar.

#include "core/common/notificationcenter.h"
#include "core/common/profile.h"
#include "core/tracking/analytics.h"
#include "core/tracking/dcencode.h"
#include "platform/automation/automationwidgets.h"
#include "platform/resources/resources.h"
#include "platform/ui/phonescreen.h"
#include "platform/ui/phonewindow.h"
#include "platform/ui/sidedrawercontroller.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uinavigationcontroller.h"
#include "screens/shell/appdelegate.h"
#include "screens/shell/homeview.h"
#include "screens/shell/homeviewcontroller.h"
#include "screens/shell/launchhooks.h"
#include "screens/settings/settingviewcontroller.h"

#include <QTemporaryDir>
#include <QTest>

// Each test builds its own AppDelegate on a fresh temporary profile, then reads the window and
// controllers it made. Widgets are found by object name, so renaming one in the views breaks the
// lookups here.
class TestHomeShell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void launchRunsItsStepsInOrder_data();
    void launchRunsItsStepsInOrder();
    void terminationReportsThePage();
    void homeViewFrames_data();
    void homeViewFrames();
    void mainButtonsSitUnderTheBanner();
    void logoutButtonHiddenAtStartShownOnRequest();
    void settingsButtonOpensDrawerCoverButtonClosesIt();
    void navigationBarBackOnPushHiddenForDrawer();
    void onlyTheHomeScreenLetsTheDrawerOpen();
    void shareIsTheLiveHomeScreen();
    void termsPresentedAtLaunchCoverTheHome();

private:
    void launch();
    QWidget* widget(const QString& name) const;

    std::unique_ptr<QTemporaryDir> m_profile;
    std::unique_ptr<AppDelegate> m_app;
};

void TestHomeShell::initTestCase()
{
    Resources::registerBundle();
}

// Qt Test calls this before each test function and again before each data row. The profile
// directory has to be in place before a delegate is made, because the terms preference is stored
// in the profile.
void TestHomeShell::init()
{
    LaunchHooks::reset();
    NotificationCenter::defaultCenter().reset();
    m_profile = std::make_unique<QTemporaryDir>();
    QVERIFY(m_profile->isValid());
    Profile::setCurrentDirectory(m_profile->path());
    // The recorder is shared by the whole process, so it is emptied here. Otherwise a check on the
    // last event could be met by one left from an earlier row.
    Analytics::setRecording(true);
    Analytics::clearRecorded();
}

// Destroying the delegate here lets the next test start with no live home screen, which
// shareIsTheLiveHomeScreen() checks first. Hooks hold references to locals of the finished test
// function, so they must be gone before another launch.
void TestHomeShell::cleanup()
{
    m_app.reset();
    // homeViewFrames() may have set 480. The other tests count on 568, for example for the cover's
    // height of 548.
    PhoneScreen::setHeight(568);
    LaunchHooks::reset();
}

// Hooks, preferences and the screen height must be set before this call, since the launch steps
// run inside application(). The wait for exposure makes later clicks and visibility checks
// meaningful.
void TestHomeShell::launch()
{
    m_app = std::make_unique<AppDelegate>();
    QVERIFY(m_app->application());
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()->desktopWindow()));
}

// Searches all descendants of the phone screen, hidden ones included, and gives null when no
// widget has that name. It needs a launched m_app.
QWidget* TestHomeShell::widget(const QString& name) const
{
    return m_app->window()->screen()->findChild<QWidget*>(name);
}

// The strings must match, character for character, those the hooks in the test put together. The
// rows differ only in the terms step, which falls between the launch checks and the page report.
void TestHomeShell::launchRunsItsStepsInOrder_data()
{
    QTest::addColumn<bool>("termsAccepted");
    QTest::addColumn<QStringList>("expected");
    const QString before = QStringLiteral("collection: no window");
    const QString location = QStringLiteral("location: window shown, no drawer");
    const QString checks = QStringLiteral("launch checks");
    const QString report = QStringLiteral("page report: drawer is root, home loaded");
    QTest::newRow("terms not yet accepted") << false << QStringList{before, location, checks, QStringLiteral("terms"), report};
    QTest::newRow("terms accepted") << true << QStringList{before, location, checks, report};
}

void TestHomeShell::launchRunsItsStepsInOrder()
{
    QFETCH(bool, termsAccepted);
    QFETCH(QStringList, expected);
    // Written before application() runs, so the launch finds the terms already accepted. The other
    // row leaves the preference unset in its new profile.
    if (termsAccepted)
        Profile::current().setPreference(HomeViewController::hideProtocolViewKey(), true);

    QStringList steps;
    // The hooks need a pointer to the delegate before the launch, so this test can't use launch().
    // m_app takes ownership at once, and the raw pointer only serves the lambdas.
    AppDelegate* app = new AppDelegate;
    m_app.reset(app);
    using P = LaunchHooks::Point;
    using H = LaunchHooks::HomePoint;
    // Each hook notes what exists at the moment it runs, so a single list comparison checks both
    // the order of the steps and the state at each one.
    LaunchHooks::add(P::CollectionLaunchActions, [&] {
        steps << (app->window() ? QStringLiteral("collection: window exists") : QStringLiteral("collection: no window"));
    });
    LaunchHooks::add(P::LocationEngineStart, [&] {
        // The window may still be null here, so it is tested before its desktop window is asked
        // for. A visible window with a null drawerController() gives "location: window shown, no
        // drawer".
        const bool shown = app->window() && app->window()->desktopWindow()->isVisible();
        steps << QStringLiteral("location: window %1, %2")
                     .arg(shown ? QStringLiteral("shown") : QStringLiteral("not shown"),
                          app->drawerController() ? QStringLiteral("drawer made") : QStringLiteral("no drawer"));
    });
    LaunchHooks::add(H::LaunchChecks, [&](HomeViewController&) { steps << QStringLiteral("launch checks"); });
    LaunchHooks::add(H::TermsOfUse, [&](HomeViewController&) { steps << QStringLiteral("terms"); });
    LaunchHooks::add(P::LaunchPageReport, [&] {
        // Follows the whole chain: the window's root is the drawer, the drawer holds the
        // delegate's centre and left controllers, and the home screen is at the bottom of the
        // navigation stack. value(0) yields null for an empty stack where at(0) would assert.
        const bool root = app->window()->rootViewController() == app->drawerController()
                          && app->drawerController()->centerController() == app->centerController()
                          && app->drawerController()->leftController() == app->leftController()
                          && app->centerController()->viewControllers().value(0) == app->homeViewController();
        const bool loaded = app->homeViewController()->isViewLoaded() && HomeViewController::share() == app->homeViewController();
        steps << QStringLiteral("page report: %1, %2")
                     .arg(root ? QStringLiteral("drawer is root") : QStringLiteral("drawer is not root"),
                          loaded ? QStringLiteral("home loaded") : QStringLiteral("home not loaded"));
    });
    // No expected list contains this step, so a termination report during launch would make the
    // comparison fail.
    LaunchHooks::add(P::TerminationPageReport, [&] { steps << QStringLiteral("termination"); });

    QVERIFY(app->application());
    // Nothing runs the event loop between application() and this line, so every step must have
    // happened by the time application() returned.
    QCOMPARE(steps, expected);
    // The page report itself is the launch's last word to the tracker.
    const QList<AnalyticsEvent> events = Analytics::recorded();
    // last() may not be called on an empty list, hence the check first.
    QVERIFY(!events.isEmpty());
    // Paths are recorded in encoded form, so the expected text goes through the same encoder.
    QCOMPARE(events.last().path(), dcEncode_UTF8(QStringLiteral("加载应用")));
    QCOMPARE(events.last().parameters().size(), 1);   // only the application tag
}

// The counter must still be 0 after the launch and exactly 1 after applicationWillTerminate(), so
// a report sent too early fails as surely as one sent twice.
void TestHomeShell::terminationReportsThePage()
{
    int reports = 0;
    LaunchHooks::add(LaunchHooks::Point::TerminationPageReport, [&reports] { ++reports; });
    launch();
    QCOMPARE(reports, 0);
    m_app->applicationWillTerminate();
    QCOMPARE(reports, 1);
    QCOMPARE(Analytics::recorded().last().path(), dcEncode_UTF8(QStringLiteral("应用退出")));
}

void TestHomeShell::homeViewFrames_data()
{
    QTest::addColumn<int>("screenHeight");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("frame");   // on the phone screen, points
    // The rows fit together: the vertical lines start at 295 and are 95 high, so they end at 390,
    // where the grey bottom line begins. The white one follows at 391, and the logo band starts at
    // 392.
    QTest::newRow("settings button") << 568 << QStringLiteral("settingsButton") << QRect(0, 20, 36, 32);
    QTest::newRow("left grey line") << 568 << QStringLiteral("leftLine") << QRect(105, 295, 1, 95);
    QTest::newRow("left white line") << 568 << QStringLiteral("leftLineLight") << QRect(106, 295, 1, 95);
    QTest::newRow("right grey line") << 568 << QStringLiteral("rightLine") << QRect(213, 295, 1, 95);
    QTest::newRow("right white line") << 568 << QStringLiteral("rightLineLight") << QRect(214, 295, 1, 95);
    QTest::newRow("bottom grey line") << 568 << QStringLiteral("bottomLine") << QRect(0, 390, 320, 1);
    QTest::newRow("bottom white line") << 568 << QStringLiteral("bottomLineLight") << QRect(0, 391, 320, 1);
    // On the tall screen the height is 568 - 20 - 44 = 504. The same sum on a 480 screen gives
    // 416, less than the 460 the content needs, so the next row expects 460.
    QTest::newRow("home view") << 568 << QStringLiteral("m_pHomeView") << QRect(0, 0, 320, 568 - 20 - 44);
    // The application frame less the bar would cut the logo band (392 to 460).
    QTest::newRow("home view, short screen") << 480 << QStringLiteral("m_pHomeView") << QRect(0, 0, 320, 460);
    QTest::newRow("settings button, short screen") << 480 << QStringLiteral("settingsButton") << QRect(0, 20, 36, 32);
}

void TestHomeShell::homeViewFrames()
{
    QFETCH(int, screenHeight);
    QFETCH(QString, name);
    QFETCH(QRect, frame);
    // Has to come before launch(), so that the views are laid out for this height. cleanup() puts
    // it back.
    PhoneScreen::setHeight(screenHeight);
    launch();
    QWidget* w = widget(name);
    QVERIFY2(w, qPrintable(name));
    QCOMPARE(AutomationWidgets::frameOnScreen(w, m_app->window()->screen()), frame);
}

// Checks the buttons relative to the banner's measured height, so another banner image moves the
// expected row along with it.
void TestHomeShell::mainButtonsSitUnderTheBanner()
{
    launch();
    QWidget* screen = m_app->window()->screen();
    const QRect banner = AutomationWidgets::frameOnScreen(widget(QStringLiteral("bannerImage")), screen);
    QCOMPARE(banner.topLeft(), QPoint(0, 0));
    struct Expected { QString name, title; int x, width; };
    // The widths and gaps add up to the screen: 105 + 2 + 106 + 2 + 105 = 320. The two-point gaps
    // at 105 and 213 are where the grey and white line pairs stand.
    const Expected buttons[] = {{QStringLiteral("payButton"), QStringLiteral("付款"), 0, 105},
                                {QStringLiteral("receiptButton"), QStringLiteral("收款"), 107, 106},
                                {QStringLiteral("recordButton"), QStringLiteral("记录查询"), 215, 105}};
    for (const Expected& e : buttons) {
        auto* b = qobject_cast<UIButton*>(widget(e.name));
        QVERIFY2(b, qPrintable(e.name));
        QCOMPARE(b->title(), e.title);
        // QRect::bottom() is the last row inside the rectangle, so one more is the first row under
        // the banner.
        QCOMPARE(AutomationWidgets::frameOnScreen(b, screen), QRect(e.x, banner.bottom() + 1, e.width, 90));
    }
    // The logo is centred in its band below the bottom line.
    const QRect logo = AutomationWidgets::frameOnScreen(widget(QStringLiteral("logoImage")), screen);
    QCOMPARE(logo.x(), (320 - logo.width()) / 2);
    // The band is 68 high, from 392 to 460. A logo 40 high, for instance, would have to start at
    // 392 + 14 = 406.
    QCOMPARE(logo.y(), 392 + (68 - logo.height()) / 2);
}

// isShowLogoutButton() reads like a query but sets the visibility. The window is on screen by now,
// and isVisible() also depends on the ancestors, so the change seen comes from the button itself.
void TestHomeShell::logoutButtonHiddenAtStartShownOnRequest()
{
    launch();
    QWidget* logout = widget(QStringLiteral("m_pLogoutButton"));
    QVERIFY(logout);
    QVERIFY(!logout->isVisible());
    HomeViewController::share()->isShowLogoutButton(true);
    QVERIFY(logout->isVisible());
    QCOMPARE(AutomationWidgets::frameOnScreen(logout, m_app->window()->screen()), QRect(275, 20, 32, 32));
    HomeViewController::share()->isShowLogoutButton(false);
    QVERIFY(!logout->isVisible());
}

void TestHomeShell::settingsButtonOpensDrawerCoverButtonClosesIt()
{
    launch();
    HomeViewController* home = m_app->homeViewController();
    SideDrawerController* drawer = m_app->drawerController();
    UIButton* cover = home->customButton();
    QVERIFY(!cover->isVisible());
    // 548 is 568 - 20, so the cover also spans the 44 points that the home view's expected height
    // leaves out.
    QCOMPARE(cover->geometry(), QRect(0, 0, 320, 548));

    QTest::mouseClick(widget(QStringLiteral("settingsButton")), Qt::LeftButton);
    // Checked straight after the click and again once the drawer is open: the flag is set by the
    // tap itself and has to last while the panel is open.
    QVERIFY(home->isPushToSettingView());
    // The panel and its cover change over time, so these checks poll while the event loop runs. A
    // plain QVERIFY would look too early.
    QTRY_VERIFY(drawer->isLeftPanelOpen());
    QTRY_VERIFY(cover->isVisible());
    QVERIFY(home->isPushToSettingView());
    QVERIFY(m_app->centerController()->isNavigationBarHidden());

    // A tap on what is left of the home screen reaches the cover, not the
    // buttons under it.
    QWidget* screen = m_app->window()->screen();
    // The open drawer takes up part of the screen, so the point is asked for instead of assuming
    // the cover's centre. It is dereferenced only after the check that there is one.
    const auto point = AutomationWidgets::tapPoint(cover, screen);
    QVERIFY(point);
    QCOMPARE(AutomationWidgets::tapAt(screen, *point), QString());
    QTRY_VERIFY(!drawer->isLeftPanelOpen());
    QTRY_VERIFY(!cover->isVisible());
    QVERIFY(!home->isPushToSettingView());
}

void TestHomeShell::navigationBarBackOnPushHiddenForDrawer()
{
    launch();
    UINavigationController* nav = m_app->centerController();
    QVERIFY(nav->isNavigationBarHidden());

    // Without animation the drawer's state is final when the call returns, so plain checks are
    // enough here. The animated push and pop below need polling.
    m_app->drawerController()->openLeftPanel(false);
    QVERIFY(m_app->drawerController()->isLeftPanelOpen());
    QVERIFY(nav->isNavigationBarHidden());
    m_app->drawerController()->closeLeftPanel(false);
    QVERIFY(nav->isNavigationBarHidden());

    auto* pushed = new UIViewController;
    pushed->setTitle(QStringLiteral("记录查询"));
    nav->pushViewController(pushed, true);
    QTRY_VERIFY(!nav->isNavigationBarHidden());
    nav->popViewControllerAnimated(true);
    QTRY_VERIFY(nav->isNavigationBarHidden());
    // Only the home screen may be left on the stack; a hidden bar alone would not prove that the
    // pop has finished.
    QTRY_COMPARE(nav->viewControllers().size(), 1);
}

// With a second screen on the stack the toggle must leave the panel closed and the home screen's
// flag unset. Opening it after the pop shows that the refusal came from the stack and did not
// stick.
void TestHomeShell::onlyTheHomeScreenLetsTheDrawerOpen()
{
    launch();
    UINavigationController* nav = m_app->centerController();
    nav->pushViewController(new UIViewController, false);
    m_app->drawerController()->toggleLeftPanel();
    QVERIFY(!m_app->drawerController()->isLeftPanelOpen());
    QVERIFY(!m_app->homeViewController()->isPushToSettingView());
    nav->popToRootViewControllerAnimated(false);
    m_app->drawerController()->openLeftPanel(false);
    QVERIFY(m_app->drawerController()->isLeftPanelOpen());
}

void TestHomeShell::shareIsTheLiveHomeScreen()
{
    QVERIFY(!HomeViewController::share());
    launch();
    QCOMPARE(HomeViewController::share(), m_app->homeViewController());
    // Destroying the delegate must also clear share(), or later callers would get a pointer to a
    // dead controller.
    m_app.reset();
    QVERIFY(!HomeViewController::share());
}

void TestHomeShell::termsPresentedAtLaunchCoverTheHome()
{
    // The terms come up modally, without animation, while the home view is
    // first loaded, i.e. while the window takes its root.
    QPointer<UIViewController> terms;
    LaunchHooks::add(LaunchHooks::HomePoint::TermsOfUse, [&terms](HomeViewController& home) {
        terms = new UIViewController;
        home.presentViewController(new UINavigationController(terms), false);
    });
    launch();
    HomeViewController* home = m_app->homeViewController();
    QVERIFY(terms);
    // The home view stays loaded under the terms, so its button can still be found by name, but it
    // must not count as visible.
    QVERIFY(!home->isOnScreen());
    QVERIFY(!widget(QStringLiteral("payButton"))->isVisible());

    // Accepting marks the next appearance and dismisses the terms.
    home->setComeFromeProtocolView(true);
    terms->dismissViewControllerAnimated(false);
    QVERIFY(home->isOnScreen());
    QVERIFY(widget(QStringLiteral("payButton"))->isVisible());
    // The flag was set just before the dismissal, so finding it cleared shows that the home
    // screen's appearance used it up.
    QVERIFY(!home->isComeFromeProtocolView());
}

QTEST_MAIN(TestHomeShell)
#include "tst_homeshell.moc"
