// The pull-to-refresh header of a table: pulled by mouse or touch past its
// threshold or not, its states, the rows held while it loads and let go
// after, and the automation commands that drag and pull.

#include "platform/automation/automationserver.h"
#include "platform/automation/automationwidgets.h"
#include "platform/ui/uipullrefreshheaderview.h"
#include "platform/ui/uitableview.h"

#include <QJsonObject>
#include <QPointer>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Twenty rows make the content taller than the 460 points of the table, so the tests can scroll to
// an offset of 150.
class Rows : public UITableViewDataSource
{
public:
    int numberOfRowsInSection(UITableView*, int) override { return 20; }
    UITableViewCell* cellForRowAtIndexPath(UITableView*, const IndexPath& path) override
    {
        auto* cell = new UITableViewCell;
        cell->textLabel()->setText(u"row %1"_s.arg(path.row));
        return cell;
    }
};

// Runs one automation command and hands back its answer. The callback writes into a local, so this
// counts on execute() answering before it returns; with a later answer the caller would get an
// empty object, which reads as not ok.
QJsonObject run(const QJsonObject& request)
{
    QJsonObject answer;
    AutomationServer::execute(request, [&answer](const QJsonObject& a) { answer = a; });
    return answer;
}
} // namespace

class TestPullRefresh : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void pullPastTheThresholdRefreshes_data();
    void pullPastTheThresholdRefreshes();
    void shortPullSpringsBack();
    void pullWhileLoadingAsksNothingMore();
    void removedHeaderLeavesAPlainTable();
    void automationPullsAndDrags();
    void automationErrors_data();
    void automationErrors();

private:
    enum class Input { Mouse, Touch };
    // A finger put down near the list's top and moved down by distance;
    // lifted unless hold.
    void drag(Input input, int distance, bool hold = false);
    void lift(Input input);
    void moveBy(Input input, int dy);

    // Owns the widget tree through Qt parents: screen and table go with it, so m_screen and
    // m_table are valid only between init() and cleanup().
    std::unique_ptr<QWidget> m_window;
    QWidget* m_screen = nullptr;
    UITableView* m_table = nullptr;
    // Guarded, since one test deletes the header itself; it then reads as null.
    QPointer<UIPullRefreshHeaderView> m_header;
    Rows m_rows;
    QPointingDevice* m_touch = nullptr;
    // Where the finger is, in window points. drag() sets it, moveBy() shifts it and lift()
    // releases there, so the last two need a held drag() before them.
    QPoint m_finger;
};

void TestPullRefresh::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(360, 600);
    m_screen = new QWidget(m_window.get());
    m_screen->setObjectName(u"screen"_s);
    m_screen->setGeometry(20, 10, 320, 568);
    m_table = new UITableView(m_screen);
    m_table->setObjectName(u"recordsTable"_s);
    m_table->setGeometry(0, 108, 320, 460);
    m_table->setDataSource(&m_rows);
    m_table->reloadData();
    m_header = new UIPullRefreshHeaderView(m_table);
    // Shown before any input: drag() sends its events to windowHandle(), which is null until the
    // window has been created natively.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    AutomationWidgets::setPhoneScreen(m_screen);
    if (!m_touch)
        m_touch = QTest::createTouchDevice();
}

void TestPullRefresh::cleanup()
{
    // Done while the screen still exists, so the automation is not left with a widget that the
    // next line destroys.
    AutomationWidgets::setPhoneScreen(nullptr);
    m_window.reset();
}

// Presses at the table's point 160, 20, which is 180, 138 in the window (screen at 20, 10, table
// 108 down in it), then moves in ten parts. A distance of 120 goes 12, 24 and so on to 120;
// whatever integer division drops on the way, the tenth step lands on the full distance. A
// negative distance drags upwards.
void TestPullRefresh::drag(Input input, int distance, bool hold)
{
    QWindow* window = m_window->windowHandle();
    // Points of the desktop window: they stay put while the rows move.
    const QPoint start = m_table->mapTo(m_window.get(), QPoint(160, 20));
    m_finger = start + QPoint(0, distance);
    if (input == Input::Mouse) {
        QTest::mousePress(window, Qt::LeftButton, {}, start);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(window, start + QPoint(0, distance * step / 10));
    } else {
        QTest::touchEvent(window, m_touch).press(0, start, window);
        for (int step = 1; step <= 10; ++step)
            QTest::touchEvent(window, m_touch).move(0, start + QPoint(0, distance * step / 10), window);
    }
    if (!hold)
        lift(input);
}

void TestPullRefresh::moveBy(Input input, int dy)
{
    QWindow* window = m_window->windowHandle();
    m_finger += QPoint(0, dy);
    if (input == Input::Mouse)
        QTest::mouseMove(window, m_finger);
    else
        QTest::touchEvent(window, m_touch).move(0, m_finger, window);
}

void TestPullRefresh::lift(Input input)
{
    QWindow* window = m_window->windowHandle();
    if (input == Input::Mouse)
        QTest::mouseRelease(window, Qt::LeftButton, {}, m_finger);
    else
        QTest::touchEvent(window, m_touch).release(0, m_finger, window);
}

void TestPullRefresh::pullPastTheThresholdRefreshes_data()
{
    QTest::addColumn<int>("input");
    QTest::newRow("mouse") << int(Input::Mouse);
    QTest::newRow("touch") << int(Input::Touch);
}

void TestPullRefresh::pullPastTheThresholdRefreshes()
{
    QFETCH(int, input);
    QSignalSpy triggered(m_header.data(), &UIPullRefreshHeaderView::refreshTriggered);
    QVERIFY(m_table->isPullDownEnabled());
    // Exactly the threshold is enough.
    drag(Input(input), UIPullRefreshHeaderView::kTriggerDistance, true);
    QCOMPARE(m_header->state(), UIPullRefreshHeaderView::State::Pulling);
    // Half the threshold back up leaves too short a pull, so the state falls back and the lift
    // below starts no refresh.
    moveBy(Input(input), -UIPullRefreshHeaderView::kTriggerDistance / 2);
    QCOMPARE(m_header->state(), UIPullRefreshHeaderView::State::Normal);
    lift(Input(input));
    // Waited for, as the gap closes over time; the second pull must start from rest, or its offset
    // of exactly -120 would not come out.
    QTRY_COMPARE(m_table->contentTopGap(), 0);
    QCOMPARE(m_header->statusText(), UIPullRefreshHeaderView::normalText());
    QVERIFY(m_header->lastUpdatedText().startsWith(u"最后更新: "_s));

    drag(Input(input), 120, true);
    // Held past the threshold: the rows follow the finger, the arrow turns.
    QCOMPARE(m_table->contentOffset(), -120);
    QCOMPARE(m_table->contentTopGap(), 120);
    QCOMPARE(m_header->state(), UIPullRefreshHeaderView::State::Pulling);
    QCOMPARE(m_header->statusText(), UIPullRefreshHeaderView::pullingText());
    QTRY_COMPARE(m_header->arrowAngle(), 180.0);
    // The header fills the gap's lower part, right above the first row.
    QCOMPARE(m_header->geometry(), QRect(0, 120 - UIPullRefreshHeaderView::kHeight, 320, UIPullRefreshHeaderView::kHeight));
    QVERIFY(m_header->isVisible());
    // Covers the first pull too: neither its lift nor the pull held now has fired, the signal
    // comes with letting go.
    QCOMPARE(triggered.size(), 0);

    lift(Input(input));
    QCOMPARE(triggered.size(), 1);
    QCOMPARE(m_header->state(), UIPullRefreshHeaderView::State::Loading);
    QCOMPARE(m_header->statusText(), UIPullRefreshHeaderView::loadingText());
    QVERIFY(m_header->isSpinning());
    // The rows spring back to the header's height and stay there.
    QCOMPARE(m_table->contentInsetTop(), UIPullRefreshHeaderView::kLoadingInset);
    QTRY_COMPARE(m_table->contentTopGap(), UIPullRefreshHeaderView::kLoadingInset);
    QCOMPARE(m_header->y(), 0);

    m_header->finishRefreshing(true);
    QCOMPARE(m_header->state(), UIPullRefreshHeaderView::State::Normal);
    QVERIFY(!m_header->isSpinning());
    QCOMPARE(m_header->arrowAngle(), 0.0);
    QTRY_COMPARE(m_table->contentTopGap(), 0);
    QCOMPARE(m_table->contentOffset(), 0);
    QCOMPARE(triggered.size(), 1);
}

void TestPullRefresh::shortPullSpringsBack()
{
    QSignalSpy triggered(m_header.data(), &UIPullRefreshHeaderView::refreshTriggered);
    drag(Input::Mouse, UIPullRefreshHeaderView::kTriggerDistance - 1, true);
    QCOMPARE(m_header->state(), UIPullRefreshHeaderView::State::Normal);
    lift(Input::Mouse);
    QCOMPARE(m_header->state(), UIPullRefreshHeaderView::State::Normal);
    QTRY_COMPARE(m_table->contentTopGap(), 0);
    QCOMPARE(triggered.size(), 0);
    // Pulled past and back again before letting go: nothing either.
    drag(Input::Mouse, 100, true);
    QCOMPARE(m_header->state(), UIPullRefreshHeaderView::State::Pulling);
    // 100 down and 60 back up leaves a pull of 40, below the threshold: what counts is where the
    // finger is at the lift, not how far it got.
    moveBy(Input::Mouse, -60);
    QCOMPARE(m_header->state(), UIPullRefreshHeaderView::State::Normal);
    lift(Input::Mouse);
    QCOMPARE(triggered.size(), 0);
    QTRY_COMPARE(m_table->contentTopGap(), 0);
}

void TestPullRefresh::pullWhileLoadingAsksNothingMore()
{
    QSignalSpy triggered(m_header.data(), &UIPullRefreshHeaderView::refreshTriggered);
    // Loading started by code, not by a pull: it emits no refreshTriggered, and the gap opens at
    // once without a spring, so no waiting is needed here.
    m_header->beginRefreshing();
    QCOMPARE(triggered.size(), 0);
    QCOMPARE(m_table->contentTopGap(), UIPullRefreshHeaderView::kLoadingInset);
    QCOMPARE(m_table->contentOffset(), -UIPullRefreshHeaderView::kLoadingInset);
    drag(Input::Mouse, 150);
    QCOMPARE(triggered.size(), 0);
    QVERIFY(m_header->isLoading());
    // The rows have to settle before the next drag, whose expected offset counts from minus the
    // inset: 100 points up from there gives 100 - kLoadingInset.
    QTRY_COMPARE(m_table->contentTopGap(), UIPullRefreshHeaderView::kLoadingInset);
    // The rows still scroll under the held header.
    drag(Input::Mouse, -100);
    QCOMPARE(m_table->contentTopGap(), UIPullRefreshHeaderView::kLoadingInset);
    QCOMPARE(m_table->contentOffset(), 100 - UIPullRefreshHeaderView::kLoadingInset);
}

void TestPullRefresh::removedHeaderLeavesAPlainTable()
{
    m_header->beginRefreshing();
    // Deleted in the middle of loading, while its inset is held: the pull must be switched off and
    // the gap gone at once, not after a spring.
    delete m_header.data();
    QVERIFY(!m_table->isPullDownEnabled());
    QCOMPARE(m_table->contentTopGap(), 0);
    drag(Input::Mouse, 120, true);
    // No gap any more: the rows stop at the top.
    QCOMPARE(m_table->contentOffset(), 0);
    QCOMPARE(m_table->contentTopGap(), 0);
    lift(Input::Mouse);
}

void TestPullRefresh::automationPullsAndDrags()
{
    QSignalSpy triggered(m_header.data(), &UIPullRefreshHeaderView::refreshTriggered);
    // With neither name nor distance given, the command picks recordsTable and a distance of 120,
    // enough to start one refresh.
    QJsonObject answer = run({{u"cmd"_s, u"pull"_s}});
    QVERIFY2(answer.value(u"ok"_s).toBool(), qPrintable(answer.value(u"error"_s).toString()));
    QCOMPARE(answer.value(u"distance"_s).toInt(), 120);
    QCOMPARE(answer.value(u"widget"_s).toObject().value(u"name"_s).toString(), u"recordsTable"_s);
    QCOMPARE(triggered.size(), 1);
    // Ends the loading that the pull began, so the drags below start from offset 0 and not from
    // the held gap.
    m_header->finishRefreshing(false);
    QTRY_COMPARE(m_table->contentTopGap(), 0);

    // A drag of the list by a distance scrolls it.
    answer = run({{u"cmd"_s, u"drag"_s}, {u"name"_s, u"recordsTable"_s}, {u"dy"_s, -150}});
    QVERIFY2(answer.value(u"ok"_s).toBool(), qPrintable(answer.value(u"error"_s).toString()));
    QCOMPARE(m_table->contentOffset(), 150);
    // From one point of the screen to another.
    answer = run({{u"cmd"_s, u"drag"_s}, {u"x"_s, 160}, {u"y"_s, 300}, {u"toX"_s, 160}, {u"toY"_s, 400}});
    QVERIFY(answer.value(u"ok"_s).toBool());
    QCOMPARE(m_table->contentOffset(), 50);
    QCOMPARE(triggered.size(), 1);
}

void TestPullRefresh::automationErrors_data()
{
    QTest::addColumn<QJsonObject>("request");
    QTest::addColumn<QString>("error");
    QTest::newRow("pull a list that is not there") << QJsonObject{{u"cmd"_s, u"pull"_s}, {u"name"_s, u"nothing"_s}}
                                                   << u"no visible list named 'nothing'"_s;
    QTest::newRow("pull by a distance that is no number")
        << QJsonObject{{u"cmd"_s, u"pull"_s}, {u"distance"_s, u"far"_s}} << u"\"distance\" must be a number of points"_s;
    QTest::newRow("drag without a start") << QJsonObject{{u"cmd"_s, u"drag"_s}, {u"dy"_s, 10}}
                                          << u"give \"name\" or \"text\""_s;
    QTest::newRow("drag off the screen")
        << QJsonObject{{u"cmd"_s, u"drag"_s}, {u"x"_s, 10}, {u"y"_s, 10}, {u"toX"_s, 10}, {u"toY"_s, 900}}
        << u"point 10, 900 is outside the phone screen"_s;
    // 1e300 is a proper JSON number but far beyond an int, and gets the same kind of answer as a
    // text would.
    QTest::newRow("drag by a huge distance")
        << QJsonObject{{u"cmd"_s, u"drag"_s}, {u"x"_s, 10}, {u"y"_s, 10}, {u"dy"_s, 1e300}}
        << u"\"dy\" must be a number of points"_s;
}

// The header must not be loading afterwards, so a refused command has not pulled the list before
// it failed.
void TestPullRefresh::automationErrors()
{
    QFETCH(QJsonObject, request);
    QFETCH(QString, error);
    const QJsonObject answer = run(request);
    QVERIFY(!answer.value(u"ok"_s).toBool());
    QCOMPARE(answer.value(u"error"_s).toString(), error);
    QVERIFY(!m_header->isLoading());
}

QTEST_MAIN(TestPullRefresh)
#include "tst_pullrefresh.moc"
