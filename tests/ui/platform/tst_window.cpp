/*
 * Builds real phone windows and checks how they lay out, own and delete their screens. Controllers
 * write their callbacks into a string list, and comparing that list exactly shows both the order
 * and the number of calls. The screen height and the key window are static state shared by the
 * tests, so each test depends on the previous one having put the height back and let its windows
 * go.
 */
#include "recordingcontroller.h"

#include "platform/ui/phonescreen.h"
#include "platform/ui/phonestatusbar.h"
#include "platform/ui/phonewindow.h"
#include "platform/ui/uinavigationcontroller.h"

#include <QLabel>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// A screen whose destructor still uses one of its controls, as screens that
// stop timers or animations on their views do.
class TouchingController : public UIViewController
{
public:
    explicit TouchingController(QStringList* log) : m_log(log) {}
    ~TouchingController() override { m_log->append(m_label->text()); }

protected:
    void viewDidLoad() override
    {
        // The label is a child of the view, so deleting the view first would leave m_label
        // dangling when the destructor reads it.
        m_label = new QLabel(u"label alive"_s, view());
    }

private:
    QStringList* m_log;
    // Null until the view loads, so the view must have been loaded before this controller is
    // deleted.
    QLabel* m_label = nullptr;
};

class TestWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void geometry_data();
    void geometry();
    void unsupportedHeightIsRefused();
    void keyWindowIsTheFirstAlive();
    void simulatorPanelSitsBesideTheScreen();
    void rootIsReplaced();
    void teardownDeletesScreensBeforeTheirViews_data();
    void teardownDeletesScreensBeforeTheirViews();
};

// The height outlives a window. Without this, the 480 row would carry over into the next test, and
// unsupportedHeightIsRefused expects to start from 568.
void TestWindow::cleanup() { PhoneScreen::setHeight(568); }

void TestWindow::geometry_data()
{
    QTest::addColumn<int>("height");
    QTest::newRow("568") << 568;
    QTest::newRow("480") << 480;
}

void TestWindow::geometry()
{
    QFETCH(int, height);
    PhoneScreen::setHeight(height);
    QCOMPARE(PhoneScreen::bounds(), QRect(0, 0, 320, height));
    // The status bar takes the top 20, so a height of 480 leaves a frame 460 high.
    QCOMPARE(PhoneScreen::applicationFrame(), QRect(0, 20, 320, height - 20));

    PhoneWindow window;
    QStringList log;
    auto* root = new RecordingController(u"R"_s, &log);
    window.setRootViewController(root);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.screen()->size(), QSize(320, height));
    QCOMPARE(window.statusBar()->geometry(), QRect(0, 0, 320, 20));
    QCOMPARE(window.modalLayer()->geometry(), QRect(0, 20, 320, height - 20));
    const QWidget* view = root->view();
    // Mapped to the screen first, because a widget's own position is relative to its parent.
    QCOMPARE(QRect(view->mapTo(window.screen(), QPoint(0, 0)), view->size()), QRect(0, 20, 320, height - 20));
    QVERIFY(view->isVisible());
    QCOMPARE(window.rootViewController(), root);
    QCOMPARE(log, QStringList({u"R:load"_s, u"R:willAppear"_s, u"R:didAppear"_s}));
    // The status bar is drawn dark, the clock in it.
    const QImage bar = window.statusBar()->grab().toImage();
    // The grabbed image is in device pixels, so the point is scaled: at ratio 2 it becomes (200,
    // 4).
    QCOMPARE(bar.pixelColor(QPoint(100, 2) * bar.devicePixelRatio()), QColor(Qt::black));
    QCOMPARE(window.statusBar()->timeText().size(), 5);
}

void TestWindow::unsupportedHeightIsRefused()
{
    // Must come before the call that warns. The test also fails if this exact message does not
    // appear.
    QTest::ignoreMessage(QtWarningMsg, "PhoneScreen: unsupported screen height 600, keeping 568");
    PhoneScreen::setHeight(600);
    QCOMPARE(PhoneScreen::height(), 568);
}

void TestWindow::keyWindowIsTheFirstAlive()
{
    QCOMPARE(PhoneWindow::keyWindow(), nullptr);
    auto first = std::make_unique<PhoneWindow>();
    PhoneWindow second;
    QCOMPARE(PhoneWindow::keyWindow(), first.get());
    first.reset();
    // The second window is still alive but does not move up to take the first one's place.
    QCOMPARE(PhoneWindow::keyWindow(), nullptr);
}

void TestWindow::simulatorPanelSitsBesideTheScreen()
{
    PhoneWindow window;
    QCOMPARE(window.desktopWindow(), &window);
    auto* control = new QLabel(u"摇一摇"_s);
    control->setFixedSize(120, 30);
    window.addSimulatorWidget(control);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(control->parentWidget(), window.simulatorPanelArea());
    QVERIFY(control->isVisible());
    QVERIFY(control->mapTo(&window, QPoint(0, 0)).x() >= 320);
    QCOMPARE(window.screen()->pos(), QPoint(0, 0));
    QVERIFY(!window.screen()->isAncestorOf(control));
}

void TestWindow::rootIsReplaced()
{
    PhoneWindow window;
    QStringList log;
    // A QPointer turns null when its object is deleted, which makes the moment of deletion visible
    // below.
    QPointer<RecordingController> first = new RecordingController(u"A"_s, &log);
    window.setRootViewController(first);
    window.setRootViewController(new RecordingController(u"B"_s, &log));
    QCOMPARE(log, QStringList({u"A:load"_s, u"A:willAppear"_s, u"A:didAppear"_s, u"A:willDisappear"_s,
                               u"A:didDisappear"_s, u"B:load"_s, u"B:willAppear"_s, u"B:didAppear"_s}));
    QVERIFY(!first.isNull());
    // The old root survives the replacing call itself and goes once the event loop runs, which
    // this macro lets happen.
    QTRY_VERIFY(first.isNull());
}

void TestWindow::teardownDeletesScreensBeforeTheirViews_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("on a stack") << u"stack"_s;
    QTest::newRow("presented") << u"modal"_s;
}

void TestWindow::teardownDeletesScreensBeforeTheirViews()
{
    QFETCH(QString, where);
    // Declared outside the block, as the window's teardown at the closing brace still writes to
    // it.
    QStringList log;
    {
        PhoneWindow window;
        auto* nav = new UINavigationController(new RecordingController(u"R"_s, &log));
        window.setRootViewController(nav);
        auto* screen = new TouchingController(&log);
        if (where == u"stack")
            nav->pushViewController(screen, false);
        else
            nav->topViewController()->presentViewController(screen, false);
        window.show();
        QVERIFY(screen->view()->isVisible());
        // Drops the load and appear entries, so what follows comes from the teardown alone.
        log.clear();
    }
    QCOMPARE(log, QStringList{u"label alive"_s});
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
