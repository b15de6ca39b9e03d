/*
 * Checks the list picker, the date picker and the toolbar they share, as a user would work them:
 * showing them in the phone's view, tapping wheel rows and buttons, and reading what the delegates
 * were told. A picker slides in, and its dismiss area becomes enabled when it is in place, so the
 * tests wait for that before tapping. The two buttons hide the picker and tell the delegate, while
 * a tap on the dismiss area just hides it. Further tests cover replacing the rows, keeping dates
 * in bounds, and setters called from a worker thread.
 */
#include "phonefixture.h"

#include "platform/ui/phonescreen.h"
#include "platform/ui/uibutton.h"
#include "widgets/zqbarbuttonitem.h"
#include "widgets/zqdatepicker.h"
#include "widgets/zqdatewheel.h"
#include "widgets/zqpickerview.h"
#include "widgets/zqtoolbar.h"
#include "widgets/zqwheelview.h"

#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

class PickerDelegate : public QObject, public ZQPickerViewDelegate
{
public:
    QStringList log;
    void ZQPickerViewConfirm(ZQPickerView* p) override
    {
        // Index and string are read from the picker during the callback, so the log shows the
        // choice as it stood when the delegate was told.
        log << u"confirm:%1:%2"_s.arg(p->currentIndex()).arg(p->currentString());
    }
    void ZQPickerViewCancel(ZQPickerView* p) override { log << u"cancel"_s; }
};

class DateDelegate : public QObject, public ZQDatePickerDelegate
{
public:
    QStringList log;
    // Here date() is already the formatted text, so it is joined to the word as it is.
    void ZQDatePickerConfirm(ZQDatePicker* p) override { log << u"confirm:"_s + p->date(); }
    void ZQDatePickerCancel(ZQDatePicker*) override { log << u"cancel"_s; }
};

class BarDelegate : public QObject, public ZQToolbarDelegate
{
public:
    QStringList log;
    void ZQToolbarConfirm(ZQToolbar* bar) override { log << u"confirm:%1"_s.arg(bar->tag()); }
    void ZQToolbarCancel(ZQToolbar* bar) override { log << u"cancel:%1"_s.arg(bar->tag()); }
};

} // namespace

class TestPickers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void emptyListIsOneEmptyRow();
    void confirmWithoutTouching();
    void choosingARowOnTheWheel();
    void buttonsHideThenTell_data();
    void buttonsHideThenTell();
    void dismissAreaClosesSilently();
    void slidesInToItsPlace();
    void setDataArray_data();
    void setDataArray();
    void setDataArrayFromAnotherThread();
    void shownAgainAfterHiding();

    void dateIsYearMonthDay_data();
    void dateIsYearMonthDay();
    void dateStaysInBounds();
    void dateConfirmAndCancel();
    void dateBoundsFromAnotherThread();
    void dateWheelPlace();

    void toolbarTellsItsDelegate();

private:
    // Runs the event loop until the dismiss area is enabled, the sign that the slide-in is over.
    // Before that the wheel and buttons are still moving, and a tap could miss them.
    void waitShown(ZQPickerBase* picker);
    std::unique_ptr<PhoneFixture> m_phone;
};

void TestPickers::init()
{
    m_phone = std::make_unique<PhoneFixture>();
    QVERIFY(m_phone->isExposed());
}

void TestPickers::cleanup()
{
    // The pickers are children of the phone's view, so the tests do not delete them.
    m_phone.reset();
}

void TestPickers::waitShown(ZQPickerBase* picker)
{
    QTRY_VERIFY(picker->dismissArea()->isEnabled());
}

void TestPickers::emptyListIsOneEmptyRow()
{
    PickerDelegate d;
    ZQPickerView* p = ZQPickerView::pickerViewWithData({}, m_phone->view(), &d);
    // An empty list is replaced by one empty string, so row 0 exists and confirming gives index 0
    // with an empty text. A picker made without any data behaves the same.
    QCOMPARE(p->dataArray(), QStringList{QString()});
    QCOMPARE(p->wheel()->rows(), QStringList{QString()});
    QCOMPARE(ZQPickerView().dataArray(), QStringList{QString()});
    waitShown(p);
    m_phone->tap(p->toolbar()->confirmButton());
    QCOMPARE(d.log, QStringList{u"confirm:0:"_s});
}

void TestPickers::confirmWithoutTouching()
{
    PickerDelegate d;
    ZQPickerView* p = ZQPickerView::pickerViewWithData({u"工商银行"_s, u"建设银行"_s}, m_phone->view(), &d);
    waitShown(p);
    m_phone->tap(p->toolbar()->confirmButton());
    // The first row counts as chosen from the start, without the wheel ever being moved.
    QCOMPARE(d.log, QStringList{u"confirm:0:工商银行"_s});
}

void TestPickers::choosingARowOnTheWheel()
{
    PickerDelegate d;
    const QStringList banks{u"工商银行"_s, u"建设银行"_s, u"农业银行"_s};
    ZQPickerView* p = ZQPickerView::pickerViewWithData(banks, m_phone->view(), &d);
    waitShown(p);
    ZQWheelView* wheel = p->wheel();
    // A tap on the row two below the selection bar chooses it.
    m_phone->tapScreenAt(m_phone->onScreen(wheel, wheel->rowCenter(2)));
    QCOMPARE(p->currentIndex(), 2);
    QCOMPARE(p->currentString(), u"农业银行"_s);
    // A drag of one row up moves the choice one row back.
    QTRY_COMPARE(wheel->rowCenter(2).y(), wheel->height() / 2);
    const QPoint start = wheel->rowCenter(2);
    QTest::mousePress(wheel, Qt::LeftButton, {}, start);
    QTest::mouseMove(wheel, start + QPoint(0, ZQWheelView::kRowHeight / 2));
    // The pointer goes down by one row height in two moves, and the rows follow it: row 1 takes
    // the place of row 2 in the middle.
    QTest::mouseMove(wheel, start + QPoint(0, ZQWheelView::kRowHeight));
    QTest::mouseRelease(wheel, Qt::LeftButton, {}, start + QPoint(0, ZQWheelView::kRowHeight));
    QCOMPARE(p->currentIndex(), 1);
    m_phone->tap(p->toolbar()->confirmButton());
    QCOMPARE(d.log, QStringList{u"confirm:1:建设银行"_s});
}

void TestPickers::buttonsHideThenTell_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("logged");
    QTest::newRow("confirm") << true << u"confirm:0:男"_s;
    QTest::newRow("cancel") << false << u"cancel"_s;
}

void TestPickers::buttonsHideThenTell()
{
    QFETCH(bool, confirm);
    QFETCH(QString, logged);
    PickerDelegate d;
    ZQPickerView* p = ZQPickerView::pickerViewWithData({u"男"_s, u"女"_s}, m_phone->view(), &d);
    waitShown(p);
    if (confirm)
        m_phone->tap(p->toolbar()->confirmButton());
    else
        m_phone->tap(p->toolbar()->cancelButton());
    QCOMPARE(d.log, QStringList{logged});
    // The picker counts as hidden as soon as the button is tapped, although it may still be
    // sliding out.
    QVERIFY(!p->isShown());
    // Out of sight, but still in its view.
    QTRY_VERIFY(!p->dismissArea()->isEnabled());
    // Hiding keeps the picker as a child of the view and parks it below the lower edge, which is
    // what allows it to be shown again.
    QCOMPARE(p->parentWidget(), m_phone->view());
    QVERIFY(p->y() >= m_phone->view()->height());
}

void TestPickers::dismissAreaClosesSilently()
{
    PickerDelegate d;
    ZQPickerView* p = ZQPickerView::pickerViewWithData({u"男"_s, u"女"_s}, m_phone->view(), &d);
    // Disabled during the slide-in, so a tap made too early cannot close the picker.
    QVERIFY(!p->dismissArea()->isEnabled());
    waitShown(p);
    // Above the bar: the dismiss area.
    m_phone->tapScreenAt(m_phone->onScreen(m_phone->view(), QPoint(160, 40)));
    QVERIFY(!p->isShown());
    QVERIFY(d.log.isEmpty());
    QTRY_VERIFY(!p->dismissArea()->isEnabled());
    // Checked again once the slide-out has ended, in case the delegate were told late.
    QVERIFY(d.log.isEmpty());
}

void TestPickers::slidesInToItsPlace()
{
    ZQPickerView* p = ZQPickerView::pickerViewWithData({u"a"_s}, m_phone->view());
    const int h = PhoneScreen::applicationFrame().height();
    QCOMPARE(p->size(), QSize(320, h));
    // Read before the event loop runs: the content starts lower down and moves up to 0.
    QVERIFY(p->mainView()->y() > 0);
    waitShown(p);
    QCOMPARE(p->mainView()->geometry(), QRect(0, 0, 320, h));
    // The bar is 44 high, so it ends at h - 260, exactly where the wheel begins. With h = 460 the
    // bar covers 156 to 200.
    QCOMPARE(p->toolbar()->geometry(), QRect(0, h - 304, 320, 44));
    QCOMPARE(p->wheel()->y(), h - 260);
    QCOMPARE(p->toolbar()->confirmButton()->size(), QSize(60, 30));
}

void TestPickers::setDataArray_data()
{
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QStringList>("replacement");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("string");
    QTest::newRow("first equals current string") << 0 << QStringList{u"A"_s, u"X"_s} << 0 << u"A"_s;
    QTest::newRow("first differs") << 0 << QStringList{u"Q"_s, u"R"_s} << 0 << u"Q"_s;
    // Index and string are settled separately: with row 1 chosen and Q, R, S as the new rows, the
    // index stays 1 while the string is the first new row.
    QTest::newRow("index kept") << 1 << QStringList{u"Q"_s, u"R"_s, u"S"_s} << 1 << u"Q"_s;
    // Row 2 does not exist in a list of one, so the index goes back to 0.
    QTest::newRow("index past the new rows") << 2 << QStringList{u"Q"_s} << 0 << u"Q"_s;
    QTest::newRow("empty list") << 1 << QStringList{} << 0 << QString();
}

void TestPickers::setDataArray()
{
    QFETCH(int, chosen);
    QFETCH(QStringList, replacement);
    QFETCH(int, index);
    QFETCH(QString, string);
    ZQPickerView* p = ZQPickerView::pickerViewWithData({u"A"_s, u"B"_s, u"C"_s}, m_phone->view());
    waitShown(p);
    // Row 0 is already chosen when the picker appears and needs no tap.
    if (chosen > 0)
        m_phone->tapScreenAt(m_phone->onScreen(p->wheel(), p->wheel()->rowCenter(chosen)));
    QCOMPARE(p->currentIndex(), chosen);
    p->setDataArray(replacement);
    QCOMPARE(p->dataArray(), replacement.isEmpty() ? QStringList{QString()} : replacement);
    // The wheel must show the same rows as the picker holds, including the one empty row that
    // replaces an empty list.
    QCOMPARE(p->wheel()->rows(), p->dataArray());
    QCOMPARE(p->currentIndex(), index);
    QCOMPARE(p->currentString(), string);
}

void TestPickers::setDataArrayFromAnotherThread()
{
    ZQPickerView* p = ZQPickerView::pickerViewWithData({u"A"_s}, m_phone->view());
    QThread* worker = QThread::create([p] { p->setDataArray({u"北京"_s, u"上海"_s}); });
    worker->start();
    // The call waits for the main thread, so it is done once the worker is.
    QTRY_VERIFY(worker->isFinished());
    delete worker;
    QCOMPARE(p->dataArray(), (QStringList{u"北京"_s, u"上海"_s}));
    QCOMPARE(p->currentString(), u"北京"_s);
}

void TestPickers::shownAgainAfterHiding()
{
    PickerDelegate d;
    ZQPickerView* p = ZQPickerView::pickerViewWithData({u"男"_s, u"女"_s}, m_phone->view(), &d);
    waitShown(p);
    m_phone->tap(p->toolbar()->cancelButton());
    QTRY_VERIFY(!p->dismissArea()->isEnabled());
    p->showInView(m_phone->view());
    waitShown(p);
    // After hiding, the picker lay below the view; showing it again must bring it back to the
    // origin.
    QCOMPARE(p->pos(), QPoint(0, 0));
    m_phone->tap(p->toolbar()->confirmButton());
    QCOMPARE(d.log, (QStringList{u"cancel"_s, u"confirm:0:男"_s}));
}

void TestPickers::dateIsYearMonthDay_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    // Month and day are filled up to two digits, so the text keeps the same length.
    QTest::newRow("padded") << QDate(2013, 5, 1) << u"2013-05-01"_s;
    QTest::newRow("two digits") << QDate(2024, 12, 31) << u"2024-12-31"_s;
    QTest::newRow("leap day") << QDate(2012, 2, 29) << u"2012-02-29"_s;
}

void TestPickers::dateIsYearMonthDay()
{
    QFETCH(QDate, date);
    QFETCH(QString, text);
    // A local with the view as its parent: it is destroyed at the end of the row, well before the
    // view.
    ZQDatePicker picker(m_phone->view());
    picker.setDate(date);
    QCOMPARE(picker.date(), text);
}

void TestPickers::dateStaysInBounds()
{
    ZQDatePicker* p = ZQDatePicker::showInView(m_phone->view(), nullptr);
    p->setMinimumDate(QDate(2013, 1, 15));
    p->setMaximumDate(QDate(2013, 3, 10));
    p->setDate(QDate(2013, 2, 20));
    waitShown(p);
    ZQDateWheel* wheel = p->wheel();
    // Both bounds lie in 2013, so no other year is offered.
    QCOMPARE(wheel->yearWheel()->rows(), QStringList{u"2013年"_s});
    // Choosing April springs back to the upper bound.
    ZQWheelView* months = wheel->monthWheel();
    // Row 0 is January, so row 3 is April. The 20th of April is past the maximum, and the date
    // becomes that maximum, the 10th of March.
    m_phone->tapScreenAt(m_phone->onScreen(months, months->rowCenter(3)));
    QCOMPARE(p->date(), u"2013-03-10"_s);
    // Choosing January keeps the day where it is allowed.
    QTRY_COMPARE(months->rowCenter(2).y(), months->height() / 2);
    m_phone->tapScreenAt(m_phone->onScreen(months, months->rowCenter(0)));
    // The day is 10 after the step before. The 10th of January lies before the minimum, so the
    // date moves up to the 15th.
    QCOMPARE(p->date(), u"2013-01-15"_s);
    // A date set outside the bounds is brought inside them.
    p->setDate(QDate(2020, 1, 1));
    QCOMPARE(p->date(), u"2013-03-10"_s);
}

void TestPickers::dateConfirmAndCancel()
{
    DateDelegate d;
    ZQDatePicker* p = ZQDatePicker::showInView(m_phone->view(), &d);
    p->setDate(QDate(2013, 1, 31));
    waitShown(p);
    // February of a non-leap year has no 31st: the last day is taken.
    ZQWheelView* months = p->wheel()->monthWheel();
    m_phone->tapScreenAt(m_phone->onScreen(months, months->rowCenter(1)));
    m_phone->tap(p->toolbar()->confirmButton());
    // Shows the same picker again. The static form with a delegate, used above, is the one that
    // makes a new picker.
    p->showInView(m_phone->view());
    waitShown(p);
    m_phone->tap(p->toolbar()->cancelButton());
    QCOMPARE(d.log, (QStringList{u"confirm:2013-02-28"_s, u"cancel"_s}));
}

void TestPickers::dateBoundsFromAnotherThread()
{
    ZQDatePicker* p = ZQDatePicker::showInView(m_phone->view(), nullptr);
    p->setDate(QDate(2013, 6, 1));
    QThread* worker = QThread::create([p] { p->setMaximumDate(QDate(2013, 5, 1)); });
    worker->start();
    // A blocking wait is possible here, so the setter must return without needing the main thread.
    // The bound then arrives through the event loop, which the QTRY_COMPARE below keeps running.
    QVERIFY(worker->wait(10000));
    delete worker;
    QTRY_COMPARE(p->wheel()->maximumDate(), QDate(2013, 5, 1));
    // The new maximum also pulls in a date already set: the 1st of June becomes the 1st of May.
    QCOMPARE(p->date(), u"2013-05-01"_s);
}

void TestPickers::dateWheelPlace()
{
    ZQDatePicker* p = ZQDatePicker::showInView(m_phone->view(), nullptr);
    waitShown(p);
    const int h = PhoneScreen::applicationFrame().height();
    // For an even width QRect::center() falls one pixel short of the middle. A wheel at x = 10 and
    // 300 wide gives 159, and adding 1 gives 160.
    QCOMPARE(p->wheel()->geometry().center().x() + 1, 160);
    // Half of the 304 points that bar and wheel take up together is 152, so the date wheel is
    // centred on that block.
    QCOMPARE(p->wheel()->y() + p->wheel()->height() / 2, h - 152);
    QCOMPARE(p->toolbar()->y(), h - 304);
}

void TestPickers::toolbarTellsItsDelegate()
{
    BarDelegate d;
    auto* bar = new ZQToolbar(&d, m_phone->view());
    bar->setTag(3);
    bar->move(0, 100);
    bar->show();
    QCOMPARE(bar->size(), QSize(320, 44));
    // On its own the bar gives the button 49 by 29 points; inside the list picker it measures 60
    // by 30.
    QCOMPARE(bar->confirmButton()->size(), QSize(49, 29));
    QCOMPARE(bar->confirmButton()->title(), u"确定"_s);
    QCOMPARE(bar->cancelButton()->text(), u"取消"_s);
    m_phone->tap(bar->cancelButton());
    m_phone->tap(bar->confirmButton());
    // The tag comes from the bar passed to the callback, so a delegate serving several bars can
    // tell them apart.
    QCOMPARE(d.log, (QStringList{u"cancel:3"_s, u"confirm:3"_s}));
    // Without a delegate a tap does nothing but report it.
    ZQToolbar lonely(nullptr, m_phone->view());
    lonely.show();
    int confirmed = 0;
    connect(&lonely, &ZQToolbar::confirmTapped, this, [&confirmed] { ++confirmed; });
    m_phone->tap(lonely.confirmButton());
    QCOMPARE(confirmed, 1);
}

QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
