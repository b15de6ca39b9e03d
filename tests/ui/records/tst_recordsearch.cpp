// The record search: its choices and date rows, the date picker, the two
// checks in their order, and the hand-over to the records screen.

#include "recordsfixture.h"

#include "screens/records/search/recordsearchview.h"
#include "screens/records/search/recordsearchviewcontroller.h"
#include "widgets/zqdatepicker.h"
#include "platform/ui/uiimageview.h"
#include "widgets/zqtoolbar.h"

using namespace Qt::StringLiterals;

// Drives the search screen as a customer would, by tapping rows and buttons, and checks the view's
// state, the alerts and the request bodies that reach the local bank. A test sets the bank's day
// first if it needs another than the fixture's, then calls openSearch(), which puts the records
// screen up and the search over it. Opening already costs one qryPaymentHistory request, so an
// accepted search is the second one and a refused or abandoned search leaves the count at 1. The
// fixture is set up and torn down around each data row, so no choice or date carries over.
class TestRecordSearch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { LoginFixture::initTestCase(); }
    void init();
    void cleanup() { m_f.tearDown(); }

    void presetsPassBothChecks_data();
    void presetsPassBothChecks();
    void presetRanges_data();
    void presetRanges();
    void byDateChecks_data();
    void byDateChecks();
    void dateRowsComeAndGoWithByDate();
    void datePickerFillsTheRows();
    void presetAfterByDateSendsThePreset();
    void searchHandsTheRangeOverAndCloses();
    void refusedSearchStays();
    void backClosesWithoutSearch();

private:
    // The records screen with its first page, and the search presented over it.
    RecordSearchViewController* openSearch();
    // Reads through m_search unchecked, so it may be used only after openSearch() has succeeded
    // and before the search closes.
    RecordSearchView* view() const { return m_search->recordSearchView(); }
    void tapRow(int row);
    void setByDate(const QString& start, const QString& end);
    void search();

    RecordsFixture m_f;
    RecordViewController* m_records = nullptr;
    // Becomes null by itself when the controller is destroyed, which is how the tests see that the
    // search has closed.
    QPointer<RecordSearchViewController> m_search;
};

void TestRecordSearch::init()
{
    QVERIFY(m_f.setUp());
    m_f.servePages(10, 3);
}

// Returns null on a timeout or when something other than the search is on top, because QVERIFY
// cannot be used in a function that returns a value. Callers put the call itself into QVERIFY.
RecordSearchViewController* TestRecordSearch::openSearch()
{
    GlobalDataManager::sharedDataManager().setIsLoginSuccess(true);
    m_records = new RecordViewController(true);
    m_f.nav()->pushViewController(m_records, false);
    // The search button stays disabled until the first page is answered, so a click before the
    // screen is idle would present nothing.
    if (!m_f.waitForRequests(u"qryPaymentHistory"_s, 1) || !LoginFixture::waitIdle())
        return nullptr;
    QTest::mouseClick(m_records->rightButton(), Qt::LeftButton);
    auto* nav = qobject_cast<UINavigationController*>(m_records->presentedViewController());
    m_search = nav ? qobject_cast<RecordSearchViewController*>(nav->topViewController()) : nullptr;
    if (m_search)
        m_search->view();
    return m_search;
}

void TestRecordSearch::tapRow(int row)
{
    UITableViewCell* cell = view()->tableView()->cellForRowAtIndexPath({0, row});
    QVERIFY(cell);
    QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(100, 20));
}

// Leaves the view in by-date mode with both days confirmed. The picker takes no day after the
// bank's today, so the days passed in must not be later than that. Nothing is checked on the way:
// a start after the end is kept until the search button is tapped.
void TestRecordSearch::setByDate(const QString& start, const QString& end)
{
    // The two date rows exist only while by-date is chosen, so that choice has to come before
    // their taps.
    if (view()->currentIndex() != RecordSearchView::ByDate)
        tapRow(RecordSearchView::ByDate);
    for (const auto& [row, day] : {std::pair{RecordSearchView::kStartDateRow, start},
                                   std::pair{RecordSearchView::kEndDateRow, end}}) {
        tapRow(row);
        // Fetched anew after each tap, since the start row and the end row each bring a picker
        // with their own tag.
        ZQDatePicker* picker = view()->datePicker();
        QVERIFY(picker);
        picker->setDate(QDate::fromString(day, Qt::ISODate));
        view()->ZQDatePickerConfirm(picker);
    }
}

// Only taps. A caller that expects a request has to wait for it, while an alert can be read
// straight away.
void TestRecordSearch::search()
{
    QTest::mouseClick(view()->searchButton(), Qt::LeftButton);
}

// Four days by three presets give twelve rows, named like "2013-05-31 2". Three of the days end a
// month, where counting back can land in a shorter month, and 1 January counts back into the year
// before.
void TestRecordSearch::presetsPassBothChecks_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("choice");
    for (const QDate& day : {QDate(2013, 5, 31), QDate(2013, 3, 31), QDate(2012, 2, 29), QDate(2013, 1, 1)})
        for (int choice = 0; choice < 3; ++choice)
            QTest::addRow("%s %d", qPrintable(day.toString(Qt::ISODate)), choice) << day << choice;
}

void TestRecordSearch::presetsPassBothChecks()
{
    QFETCH(QDate, today);
    QFETCH(int, choice);
    // Set before the screen opens, so that everything the view derives from the bank's clock
    // starts from this day.
    RecordsFixture::setSystemDate(today);
    QVERIFY(openSearch());
    tapRow(choice);
    QCOMPARE(view()->currentIndex(), choice);
    QVERIFY(view()->compareDate());
    QVERIFY(view()->isValidateTimeRange());
}

// The month presets go back whole months, cut to the last day of a shorter month, and then one day
// forward: 31 March gives 28 February, then 1 March, and 31 May less three months gives 28
// February, then 1 March. The seven-day preset has no such extra day: 3 March less seven is 24
// February.
void TestRecordSearch::presetRanges_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("start");
    QTest::newRow("seven days") << QDate(2013, 3, 3) << 0 << u"2013-02-24"_s;
    QTest::newRow("a month from 31 March") << QDate(2013, 3, 31) << 1 << u"2013-03-01"_s;
    QTest::newRow("a month from 1 March") << QDate(2013, 3, 1) << 1 << u"2013-02-02"_s;
    QTest::newRow("three months from 31 May") << QDate(2013, 5, 31) << 2 << u"2013-03-01"_s;
    QTest::newRow("three months from a leap 29 February") << QDate(2012, 2, 29) << 2 << u"2011-11-30"_s;
}

void TestRecordSearch::presetRanges()
{
    QFETCH(QDate, today);
    QFETCH(int, choice);
    QFETCH(QString, start);
    RecordsFixture::setSystemDate(today);
    QVERIFY(openSearch());
    tapRow(choice);
    QCOMPARE(view()->getStartDateString(), start);
    QCOMPARE(view()->getEndDateString(), today.toString(Qt::ISODate));
    // The instants keep the time of day of the bank's clock.
    QCOMPARE(view()->getEndDate().time(), QTime(12, 0));
    QCOMPARE(view()->getStartDate().time(), QTime(12, 0));
}

// The expected limit is the end day less three months, cut to the month's length, plus one day.
// For 31 May 2013 that is 28 February, then 1 March, so 1 March passes and 28 February is refused.
// For 28 February 2013 it is 29 November, and for 29 February 2012 it is 30 November. The pairs on
// either side of each limit pin it to the day.
void TestRecordSearch::byDateChecks_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("message");   // empty: the search goes through
    const QString order = RecordSearchViewController::orderMessage();
    const QString range = RecordSearchViewController::rangeMessage();
    QTest::newRow("exactly three months") << u"2013-03-01"_s << u"2013-05-31"_s << QString();
    QTest::newRow("a day too long") << u"2013-02-28"_s << u"2013-05-31"_s << range;
    QTest::newRow("equal days") << u"2013-04-10"_s << u"2013-04-10"_s << QString();
    QTest::newRow("end before start") << u"2013-04-11"_s << u"2013-04-10"_s << order;
    // The days are also more than a year apart, yet only the order message may appear.
    QTest::newRow("order before range") << u"2013-05-30"_s << u"2012-01-01"_s << order;
    QTest::newRow("over a year's end") << u"2012-12-01"_s << u"2013-02-28"_s << QString();
    QTest::newRow("28 February back to 29 November") << u"2012-11-29"_s << u"2013-02-28"_s << QString();
    QTest::newRow("28 February back to 28 November") << u"2012-11-28"_s << u"2013-02-28"_s << range;
    QTest::newRow("leap February") << u"2011-11-30"_s << u"2012-02-29"_s << QString();
    QTest::newRow("leap February, a day more") << u"2011-11-29"_s << u"2012-02-29"_s << range;
}

void TestRecordSearch::byDateChecks()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, message);
    RecordsFixture::setSystemDate(QDate(2013, 5, 31));
    QVERIFY(openSearch());
    setByDate(start, end);
    QCOMPARE(view()->startDateText(), start);
    QCOMPARE(view()->endDateText(), end);
    // Only the wrong order fails this check. A range that is too long still passes it and is
    // refused by the second one.
    QCOMPARE(view()->compareDate(), message != RecordSearchViewController::orderMessage());
    search();
    if (message.isEmpty()) {
        QVERIFY(m_f.alerts().isEmpty());
        QVERIFY(LoginFixture::waitIdle());
        const QString body = m_f.bodies(u"qryPaymentHistory"_s).last();
        QCOMPARE(LoginFixture::value(body, u"tranStartDate"_s), start);
        QCOMPARE(LoginFixture::value(body, u"tranEndDate"_s), end);
    } else {
        QCOMPARE(m_f.alerts(), QStringList{message});
        // The one request is the page asked for on opening, so the refused search sent nothing.
        QCOMPARE(m_f.count(u"qryPaymentHistory"_s), 1);
    }
}

void TestRecordSearch::dateRowsComeAndGoWithByDate()
{
    QVERIFY(openSearch());
    UITableView* table = view()->tableView();
    QCOMPARE(m_search->title(), u"记录查询"_s);
    // The view holds all six titles from the start, although the table shows only the first four
    // until by-date is chosen.
    QCOMPARE(view()->titles(), (QStringList{u"最近七天"_s, u"最近一个月"_s, u"最近三个月"_s, u"按日期"_s,
                                           u"开始日期:"_s, u"结束日期:"_s}));
    QCOMPARE(table->numberOfRowsInSection(0), 4);
    QCOMPARE(view()->currentIndex(), 0);
    tapRow(2);
    QCOMPARE(view()->currentIndex(), 2);
    QCOMPARE(view()->oldIndex(), 0);
    // Tells the mark by the name of its picture, so the drawn cell is checked as well as the index
    // the view keeps.
    auto mark = [table](int row) {
        return table->cellForRowAtIndexPath({0, row})->findChild<UIImageView*>(u"choiceMark"_s)->image().name();
    };
    QCOMPARE(mark(2), u"recordSearch_select_btn_selectStatus.png"_s);
    QCOMPARE(mark(0), u"recordSearch_select_btn_normalStatus.png"_s);
    tapRow(RecordSearchView::ByDate);
    QCOMPARE(table->numberOfRowsInSection(0), 6);
    // New date rows show the bank's day.
    QCOMPARE(view()->startDateText(), u"2013-05-31"_s);
    QCOMPARE(view()->endDateText(), u"2013-05-31"_s);
    QCOMPARE(table->rectForRowAtIndexPath({0, 5}).height(), 50);
    QCOMPARE(table->rectForRowAtIndexPath({0, 4}).height(), 45);
    // "按日期" again changes nothing.
    tapRow(RecordSearchView::ByDate);
    QCOMPARE(table->numberOfRowsInSection(0), 6);
    // Still 2 and not 3: tapping the current choice must not overwrite the previous one.
    QCOMPARE(view()->oldIndex(), 2);
    tapRow(1);
    QCOMPARE(table->numberOfRowsInSection(0), 4);
    QCOMPARE(view()->currentIndex(), 1);
    QCOMPARE(view()->oldIndex(), int(RecordSearchView::ByDate));
    // Choosing rows and rebuilding the table do not count as another visit to the page.
    QCOMPARE(LoginFixture::tracked(u"搜索页"_s).size(), 1);
}

void TestRecordSearch::datePickerFillsTheRows()
{
    QVERIFY(openSearch());
    tapRow(RecordSearchView::ByDate);
    tapRow(RecordSearchView::kStartDateRow);
    ZQDatePicker* start = view()->datePicker();
    QVERIFY(start);
    QCOMPARE(start->tag(), RecordSearchView::kStartDatePickerTag);
    QVERIFY(start->isShown());
    // Over the whole application frame, bar included.
    QCOMPARE(start->parentWidget(), m_search->navigationController()->view());
    QCOMPARE(start->dateValue(), QDate(2013, 5, 31));
    // Nothing after the bank's today.
    start->setDate(QDate(2013, 6, 20));
    QCOMPARE(start->dateValue(), QDate(2013, 5, 31));
    start->setDate(QDate(2013, 4, 2));
    // The start day is confirmed through the toolbar button and the end day below by calling the
    // handler, so both ways are covered.
    QTest::mouseClick(start->toolbar()->findChild<UIButton*>(u"toolbarConfirm"_s), Qt::LeftButton);
    QCOMPARE(view()->startDateText(), u"2013-04-02"_s);
    // The label in the cell is read too, because the view's text could change without the row
    // being redrawn.
    auto* label = view()->tableView()->cellForRowAtIndexPath({0, 4})->findChild<QLabel*>(u"m_pStartDateLabel"_s);
    QCOMPARE(label->text(), u"2013-04-02"_s);
    QCOMPARE(view()->endDateText(), u"2013-05-31"_s);

    tapRow(RecordSearchView::kEndDateRow);
    ZQDatePicker* end = view()->datePicker();
    QCOMPARE(end->tag(), RecordSearchView::kEndDatePickerTag);
    end->setDate(QDate(2013, 5, 1));
    view()->ZQDatePickerConfirm(end);
    QCOMPARE(view()->endDateText(), u"2013-05-01"_s);
    QCOMPARE(view()->startDateText(), u"2013-04-02"_s);
    // Picked days become instants at midnight, unlike the presets, which keep the clock's time.
    QCOMPARE(view()->getStartDate(), QDate(2013, 4, 2).startOfDay());
    QCOMPARE(view()->getEndDate(), QDate(2013, 5, 1).startOfDay());
}

void TestRecordSearch::presetAfterByDateSendsThePreset()
{
    QVERIFY(openSearch());
    setByDate(u"2013-04-01"_s, u"2013-04-20"_s);
    tapRow(0);
    search();
    QVERIFY(LoginFixture::waitIdle());
    const QString body = m_f.bodies(u"qryPaymentHistory"_s).last();
    // Seven days before 31 May. The April days picked earlier must not reach the request once a
    // preset is chosen.
    QCOMPARE(LoginFixture::value(body, u"tranStartDate"_s), u"2013-05-24"_s);
    QCOMPARE(LoginFixture::value(body, u"tranEndDate"_s), u"2013-05-31"_s);
}

void TestRecordSearch::searchHandsTheRangeOverAndCloses()
{
    QVERIFY(openSearch());
    tapRow(1);
    search();
    QVERIFY(m_f.waitForRequests(u"qryPaymentHistory"_s, 2));
    QVERIFY(LoginFixture::waitIdle());
    const QString body = m_f.bodies(u"qryPaymentHistory"_s).last();
    QCOMPARE(LoginFixture::value(body, u"tranStartDate"_s), u"2013-05-01"_s);
    QCOMPARE(LoginFixture::value(body, u"pageIndex"_s), u"1"_s);
    QCOMPARE(m_records->rangeStart(), u"2013-05-01"_s);
    QCOMPARE(m_records->rangeEnd(), u"2013-05-31"_s);
    // The controller goes some time after the answer, so this polls until the QPointer is null.
    QTRY_VERIFY(!m_search);
    QVERIFY(!m_records->presentedViewController());
}

void TestRecordSearch::refusedSearchStays()
{
    QVERIFY(openSearch());
    setByDate(u"2013-05-20"_s, u"2013-05-10"_s);
    search();
    QCOMPARE(m_f.alerts(), QStringList{RecordSearchViewController::orderMessage()});
    // The choice and the dates stay for correcting.
    m_f.dismissAlerts();
    QVERIFY(m_records->presentedViewController());
    QCOMPARE(view()->currentIndex(), int(RecordSearchView::ByDate));
    QCOMPARE(view()->startDateText(), u"2013-05-20"_s);
    QCOMPARE(view()->endDateText(), u"2013-05-10"_s);
}

void TestRecordSearch::backClosesWithoutSearch()
{
    QVERIFY(openSearch());
    QTest::mouseClick(qobject_cast<UIButton*>(m_search->leftBarButtonItem()), Qt::LeftButton);
    QTRY_VERIFY(!m_search);
    // Gives a request sent by mistake time to arrive, otherwise the count below would prove
    // nothing.
    QTest::qWait(100);
    QCOMPARE(m_f.count(u"qryPaymentHistory"_s), 1);
}

QTEST_MAIN(TestRecordSearch)
#include "tst_recordsearch.moc"
