/*
 * Exercises the drawer by comparing the exact order in which the home screen (H) and the left
 * panel (L) report their hooks. Both screens write to one shared log, so the order across them is
 * checked as well as the order within either one. A fixture is built in a real window before each
 * test and torn down after it. The tests then open, close or toggle the drawer, by a tap or by a
 * direct call, and check the log, the drawer's flags and where the centre view ends up.
 */
#include "recordingcontroller.h"

#include "platform/ui/phonewindow.h"
#include "platform/ui/sidedrawercontroller.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uinavigationcontroller.h"

#include <QPointer>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestDrawer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void openAndClose_data();
    void openAndClose();
    void openingRefused_data();
    void openingRefused();
    void closingRefused();
    void toggleDuringAnimationFinishesFirst();
    void sharedIsTheLiveDrawer();

private:
    // The first three entries come as soon as opening starts, the other three when the slide is
    // over. Animated tests therefore compare mid(0, 3) right after the call and wait for the full
    // list.
    static QStringList openEvents()
    {
        return {u"H:drawerWillOpen"_s, u"H:willDisappear"_s, u"L:willAppear"_s, u"L:didAppear"_s,
                u"H:didDisappear"_s, u"H:drawerDidOpen"_s};
    }
    // Seven entries, split like the opening ones: three at the start, four once the centre is
    // back.
    static QStringList closeEvents()
    {
        return {u"H:drawerWillClose"_s, u"L:willDisappear"_s, u"H:willAppear"_s, u"H:didAppear"_s,
                u"L:didDisappear"_s, u"H:drawerDidClose"_s, u"H:drawerCenterShown"_s};
    }
    // The screens hold a pointer to m_log, which is declared later and so would be destroyed
    // before the window. cleanup() resets the window while the log still exists.
    std::unique_ptr<PhoneWindow> m_window;
    QPointer<SideDrawerController> m_drawer;
    QPointer<UINavigationController> m_nav;
    QPointer<RecordingController> m_home;
    QPointer<RecordingController> m_left;
    QPointer<UIButton> m_settings;
    QStringList m_log;
};

// Builds home inside a navigation stack as the drawer's centre, with L as the left panel. The log
// is emptied at the end so that tests see just the entries they cause.
void TestDrawer::init()
{
    m_log.clear();
    m_window = std::make_unique<PhoneWindow>();
    m_home = new RecordingController(u"H"_s, &m_log);
    // Without this the drawer refuses to open, as the "home does not allow" row shows.
    m_home->allowDrawer = true;
    m_left = new RecordingController(u"L"_s, &m_log);
    m_nav = new UINavigationController(m_home);
    m_drawer = new SideDrawerController(m_nav, m_left);
    m_window->setRootViewController(m_drawer);
    m_settings = new UIButton(m_home->view());
    m_settings->setObjectName(u"settingsButton"_s);
    // At the left edge, so the button lies in the strip of the centre that remains on screen while
    // the drawer is open and can be tapped again to close it.
    m_settings->setGeometry(0, 20, 36, 32);
    m_settings->show();
    connect(m_settings, &UIButton::tapped, m_drawer, &SideDrawerController::toggleLeftPanel);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The left panel is loaded up front but gets no appear hooks until the drawer opens.
    QCOMPARE(m_log, QStringList({u"L:load"_s, u"H:load"_s, u"H:willAppear"_s, u"H:didAppear"_s}));
    QVERIFY(!m_left->view()->isVisible());
    m_log.clear();
}

void TestDrawer::cleanup() { m_window.reset(); }

void TestDrawer::openAndClose_data()
{
    QTest::addColumn<bool>("byButton");   // the button toggles, animated
    QTest::newRow("settings button, animated") << true;
    QTest::newRow("direct call, immediate") << false;
}

void TestDrawer::openAndClose()
{
    QFETCH(bool, byButton);
    QWidget* center = m_nav->view();
    if (byButton) {
        QTest::mouseClick(m_settings, Qt::LeftButton);
        QVERIFY(m_drawer->isAnimating());
        QCOMPARE(m_log, openEvents().mid(0, 3));
        QTRY_COMPARE(m_log, openEvents());
    } else {
        QVERIFY(m_drawer->openLeftPanel(false));
    }
    QCOMPARE(m_log, openEvents());
    QVERIFY(m_drawer->isLeftPanelOpen());
    QCOMPARE(center->x(), SideDrawerController::kOpenOffset);
    QVERIFY(m_left->view()->isVisible());
    QCOMPARE(m_left->view()->pos(), QPoint(0, 0));

    m_log.clear();
    if (byButton) {
        // The part of the centre still showing takes the tap.
        QTest::mouseClick(m_settings, Qt::LeftButton);
        QCOMPARE(m_log, closeEvents().mid(0, 3));
        QTRY_COMPARE(m_log, closeEvents());
    } else {
        QVERIFY(m_drawer->closeLeftPanel(false));
    }
    QCOMPARE(m_log, closeEvents());
    QVERIFY(!m_drawer->isLeftPanelOpen());
    QCOMPARE(center->x(), 0);
    QVERIFY(!m_left->view()->isVisible());
}

// The events column lists what one refused attempt logs. Only the row where home is asked and says
// no has an entry.
void TestDrawer::openingRefused_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("home does not allow") << u"notAllowed"_s << QStringList{};
    QTest::newRow("home refuses in will open") << u"willOpenRefuses"_s << QStringList{u"H:drawerWillOpen"_s};
    QTest::newRow("pushed screen on top") << u"pushed"_s << QStringList{};
    QTest::newRow("modal screen over the centre") << u"modal"_s << QStringList{};
}

void TestDrawer::openingRefused()
{
    QFETCH(QString, situation);
    QFETCH(QStringList, events);
    if (situation == u"notAllowed") {
        m_home->allowDrawer = false;
    } else if (situation == u"willOpenRefuses") {
        m_home->acceptWillOpen = false;
    } else if (situation == u"pushed") {
        m_nav->pushViewController(new RecordingController(u"P"_s, &m_log), false);
    } else {
        m_home->presentViewController(new RecordingController(u"M"_s, &m_log), false);
    }
    // Pushing or presenting logs hooks of its own, which must not count as drawer events.
    m_log.clear();
    QVERIFY(!m_drawer->openLeftPanel(false));
    m_drawer->toggleLeftPanel();
    // Two attempts were made, one by openLeftPanel and one by toggleLeftPanel, so the row's events
    // appear twice: one H:drawerWillOpen per attempt makes two.
    QCOMPARE(m_log, events + events);
    QVERIFY(!m_drawer->isLeftPanelOpen());
    QVERIFY(!m_drawer->isAnimating());
    QCOMPARE(m_nav->view()->x(), 0);
    QVERIFY(!m_left->view()->isVisible());
}

// A refusal in the will-close hook leaves the drawer fully open: home was asked once and no appear
// or disappear hook followed.
void TestDrawer::closingRefused()
{
    QVERIFY(m_drawer->openLeftPanel(false));
    m_home->acceptWillClose = false;
    m_log.clear();
    QVERIFY(!m_drawer->closeLeftPanel(false));
    QCOMPARE(m_log, QStringList{u"H:drawerWillClose"_s});
    QVERIFY(m_drawer->isLeftPanelOpen());
    QCOMPARE(m_nav->view()->x(), SideDrawerController::kOpenOffset);
}

void TestDrawer::toggleDuringAnimationFinishesFirst()
{
    m_drawer->toggleLeftPanel();
    m_drawer->toggleLeftPanel();
    // No event loop runs between the two toggles, so the second one must have completed the
    // opening itself: 6 opening entries plus the first 3 closing ones, 9 at this point and 13 at
    // the end.
    QCOMPARE(m_log, openEvents() + closeEvents().mid(0, 3));
    QTRY_COMPARE(m_log, openEvents() + closeEvents());
    QVERIFY(!m_drawer->isLeftPanelOpen());
    QCOMPARE(m_nav->view()->x(), 0);
}

void TestDrawer::sharedIsTheLiveDrawer()
{
    QCOMPARE(SideDrawerController::shared(), m_drawer.data());
    // Destroying the window destroys the drawer, after which shared() must give null and not a
    // stale pointer. The reset in cleanup() then finds an empty pointer and does nothing.
    m_window.reset();
    QCOMPARE(SideDrawerController::shared(), nullptr);
}

QTEST_MAIN(TestDrawer)
#include "tst_drawer.moc"
