// The phone window on the desktop: its zoom, its menu, where it stands, the
// status bar's network, and the restart's command line.

#include "platform/network/networkstatusprobe.h"
#include "platform/simulator/phonerestart.h"
#include "platform/simulator/simulatormenu.h"
#include "platform/simulator/simulatorpanel.h"
#include "platform/simulator/simulatorsetup.h"
#include "platform/ui/phonescreen.h"
#include "platform/ui/phonestatusbar.h"
#include "platform/ui/phonewindow.h"
#include "platform/ui/phonezoom.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;

// There is no init(): the tests that need a window build it on their own stack. What they share is
// process-wide state, such as the phone's height, the zoom, the simulated network and the restart
// request, and cleanup() puts it back.
class TestDesk : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void zoomFitsTwoWindows_data();
    void zoomFitsTwoWindows();
    void zoomParse_data();
    void zoomParse();
    void windowIsAsLargeAsTheZoomWasChosenFor_data();
    void windowIsAsLargeAsTheZoomWasChosenFor();
    void menuOffersEveryZoomAndMarksTheOneAskedFor();
    void windowsStandSideBySide();
    void statusBarShowsTheNetwork();
    void restartReplacesOptions_data();
    void restartReplacesOptions();
};

// Runs after each row, failed ones included, so a value set by one test cannot decide the result
// of the next.
void TestDesk::cleanup()
{
    PhoneScreen::setHeight(568);
    PhoneZoom::setRequested(PhoneZoom::kFit);
    PhoneZoom::setCurrent(100);
    NetworkStatusProbe::shared().clearSimulatedType();
    PhoneRestart::reset();
}

void TestDesk::zoomFitsTwoWindows_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<int>("screenHeight");
    // The zoom is the largest step at which two phone windows fit side by side. On a screen 1920
    // wide, 150 leaves each window 1920 / 2 / 1.5 = 640 points.
    QTest::addColumn<int>("zoom");
    // Free area of the screen in device pixels (a task bar takes some).
    QTest::newRow("3840x2160") << QSize(3840, 2160) << 568 << 200;
    QTest::newRow("2560x1440") << QSize(2560, 1400) << 568 << 200;
    // As wide as the row above, so only the height of 1040 brings it down to 150.
    QTest::newRow("2560x1080 ultrawide: too low for 200") << QSize(2560, 1040) << 568 << 150;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << 568 << 150;
    QTest::newRow("1920x1080 with a task bar") << QSize(1920, 1032) << 568 << 150;
    QTest::newRow("1920x1200") << QSize(1920, 1200) << 568 << 150;
    QTest::newRow("1680x1050: too narrow for 150") << QSize(1680, 1010) << 568 << 100;
    QTest::newRow("1280x1024") << QSize(1280, 1024) << 568 << 100;
    QTest::newRow("1366x768") << QSize(1366, 728) << 568 << 100;
    // The shorter phone makes a lower window, so the height passed in matters as well as the
    // screen.
    QTest::newRow("1280x720, 480-point phone") << QSize(1280, 680) << 480 << 100;
    QTest::newRow("1024x768") << QSize(1024, 768) << 568 << 75;
    // Some zoom must always be chosen, so the smallest step is used even where two windows do not
    // fit.
    QTest::newRow("800x600: nothing fits, the smallest") << QSize(800, 600) << 568 << 75;
}

void TestDesk::zoomFitsTwoWindows()
{
    QFETCH(QSize, available);
    QFETCH(int, screenHeight);
    QFETCH(int, zoom);
    QCOMPARE(PhoneZoom::fit(available, SimulatorSetup::windowPoints(screenHeight)), zoom);
}

void TestDesk::zoomParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("zoom");   // -1: refused
    QTest::newRow("fit") << u"fit"_s << PhoneZoom::kFit;
    // Spaces around the word and its case do not matter.
    QTest::newRow("FIT") << u" FIT "_s << PhoneZoom::kFit;
    QTest::newRow("100") << u"100"_s << 100;
    QTest::newRow("150%") << u"150%"_s << 150;
    QTest::newRow("200") << u"200"_s << 200;
    QTest::newRow("75") << u"75"_s << 75;
    // A number between two steps is refused, not rounded to the nearest.
    QTest::newRow("not a step") << u"120"_s << -1;
    QTest::newRow("zero") << u"0"_s << -1;
    QTest::newRow("words") << u"large"_s << -1;
    QTest::newRow("empty") << QString() << -1;
}

void TestDesk::zoomParse()
{
    QFETCH(QString, text);
    QFETCH(int, zoom);
    // parse() returns an optional; -1 stands for an empty one in the table.
    QCOMPARE(PhoneZoom::parse(text).value_or(-1), zoom);
}

void TestDesk::windowIsAsLargeAsTheZoomWasChosenFor_data()
{
    QTest::addColumn<int>("height");
    QTest::newRow("568") << 568;
    QTest::newRow("480") << 480;
}

void TestDesk::windowIsAsLargeAsTheZoomWasChosenFor()
{
    // The zoom is picked before any widget exists, from this size: a panel
    // or menu that grew would push the second window off the screen.
    QFETCH(int, height);
    // Set before the window is built, as the window takes its size from the phone's height.
    PhoneScreen::setHeight(height);
    PhoneWindow window;
    SimulatorMenu::install(&window);
    window.addSimulatorWidget(new SimulatorPanel);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The size the window asks for (the app gives it that, AppDelegate).
    QCOMPARE(window.sizeHint(), SimulatorSetup::windowPoints(height));
    QVERIFY(window.menuBar()->isVisible());
}

void TestDesk::menuOffersEveryZoomAndMarksTheOneAskedFor()
{
    // Requested and current are separate values, since "fit" can be requested while the current
    // zoom is a percentage. Here both are 150.
    PhoneZoom::setRequested(150);
    PhoneZoom::setCurrent(150);
    PhoneWindow window;
    QMenu* menu = SimulatorMenu::install(&window);
    QVERIFY(menu);
    QCOMPARE(SimulatorMenu::install(&window), menu);   // once
    auto* zoom = menu->findChild<QMenu*>(u"zoomMenu"_s);
    QVERIFY(zoom);
    QStringList names;
    QString checked;
    // The names are gathered in menu order, so the comparison below also fixes the order: fit
    // first, then from the largest step to the smallest.
    for (QAction* a : zoom->actions()) {
        names << a->objectName();
        if (a->isChecked())
            checked = a->objectName();
    }
    QCOMPARE(names, (QStringList{u"zoom_fit"_s, u"zoom_200"_s, u"zoom_150"_s, u"zoom_100"_s, u"zoom_75"_s}));
    QCOMPARE(checked, u"zoom_150"_s);

    // Another zoom restarts the phone with it; the same one does nothing.
    menu->findChild<QAction*>(u"zoom_150"_s)->trigger();
    QVERIFY(!PhoneRestart::isRequested());
    // Set only now, so that the second trigger has a known command line to change. The program
    // path is not among the arguments checked below.
    PhoneRestart::setCommandLine(u"/bin/tumopay"_s, {u"--profile"_s, u"p"_s, u"--zoom"_s, u"150"_s});
    menu->findChild<QAction*>(u"zoom_fit"_s)->trigger();
    QVERIFY(PhoneRestart::isRequested());
    // The old option and its value are gone, and the new pair stands at the end.
    QCOMPARE(PhoneRestart::restartArguments(), (QStringList{u"--profile"_s, u"p"_s, u"--zoom"_s, u"fit"_s}));
}

void TestDesk::windowsStandSideBySide()
{
    PhoneWindow left;
    PhoneWindow right;
    for (PhoneWindow* w : {&left, &right}) {
        w->addSimulatorWidget(new SimulatorPanel);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    left.placeInColumn(0, 2);
    right.placeInColumn(1, 2);
    // The qualified call asks for QWidget's own screen(), the monitor the window is on. Its free
    // area need not start at 0, so the checks add free.x() and free.y().
    const QRect free = left.QWidget::screen()->availableGeometry();
    const int half = free.width() / 2;
    QCOMPARE(left.pos().y(), free.y());
    QCOMPARE(right.pos().y(), free.y());
    QVERIFY(left.pos().x() >= free.x() && left.pos().x() < free.x() + half);
    QVERIFY(right.pos().x() >= free.x() + half);
    // On a monitor too narrow for two windows they may overlap, so this is checked only if one
    // fits into its half.
    if (left.width() <= half)
        QVERIFY(left.geometry().right() < right.geometry().left());
}

void TestDesk::statusBarShowsTheNetwork()
{
    PhoneStatusBar bar;
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    struct Case
    {
        NetworkStatusProbe::Type type;
        QString text;
    };
    const Case cases[] = {{NetworkStatusProbe::WiFi, u"Wi-Fi"_s},
                          {NetworkStatusProbe::Mobile, u"4G"_s},
                          {NetworkStatusProbe::NoNetwork, u"无服务"_s}};
    QList<QImage> pictures;
    for (const Case& c : cases) {
        // The event loop is not run after this call, so the bar has to take up the new type at
        // once.
        NetworkStatusProbe::shared().setSimulatedType(c.type);
        QCOMPARE(bar.network(), c.type);
        QCOMPARE(bar.networkText(), c.text);
        QCOMPARE(bar.accessibleDescription(), c.text);
        // The left part only: the clock may turn meanwhile.
        pictures << bar.grab(QRect(0, 0, 100, 20)).toImage();
    }
    // The texts above could be right while the painting stays the same. All three pairs are
    // compared, as two unequal pairs do not rule out that the first and last pictures are alike.
    QVERIFY(pictures.at(0) != pictures.at(1));
    QVERIFY(pictures.at(1) != pictures.at(2));
    QVERIFY(pictures.at(0) != pictures.at(2));
}

void TestDesk::restartReplacesOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("added") << QStringList{u"--profile"_s, u"p"_s} << QStringList{u"--profile"_s, u"p"_s, u"--zoom"_s, u"150"_s};
    QTest::newRow("replaced") << QStringList{u"--zoom"_s, u"100"_s, u"--profile"_s, u"p"_s}
                              << QStringList{u"--profile"_s, u"p"_s, u"--zoom"_s, u"150"_s};
    // Here the value is part of the option, so exactly one argument goes and the one after it, if
    // any, must stay.
    QTest::newRow("with =") << QStringList{u"--zoom=fit"_s} << QStringList{u"--zoom"_s, u"150"_s};
    // The single-dash spelling counts as the same option and its value goes with it, while
    // -platform and its value are kept in order.
    QTest::newRow("single dash") << QStringList{u"-zoom"_s, u"fit"_s, u"-platform"_s, u"xcb"_s}
                                 << QStringList{u"-platform"_s, u"xcb"_s, u"--zoom"_s, u"150"_s};
    // Both pairs are removed before one is added, so no older value is left to compete with the
    // new one.
    QTest::newRow("every one") << QStringList{u"--zoom"_s, u"100"_s, u"--zoom"_s, u"200"_s}
                               << QStringList{u"--zoom"_s, u"150"_s};
}

void TestDesk::restartReplacesOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    QCOMPARE(PhoneRestart::withOption(arguments, u"--zoom"_s, u"150"_s), expected);
}

QTEST_MAIN(TestDesk)
#include "tst_desk.moc"
