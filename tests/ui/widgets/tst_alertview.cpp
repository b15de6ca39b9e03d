/*
 * Checks the alert view on a simulated phone: its texts, button places, callbacks, cover over the
 * screen and the way it goes away. Each test function builds an alert with new, calls show(), and
 * then reads its children by object name or taps its buttons through the fixture. The two small
 * delegates write down what the alert reports, so a test compares a list instead of watching
 * calls. The fixture is made anew before each data row and dropped after it. An alert has to be
 * shown before it is measured or tapped, because show() is what puts it on the screen.
 */
#include "phonefixture.h"

#include "platform/ui/phonescreen.h"
#include "platform/ui/uibutton.h"
#include "widgets/zqalertview.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Implements both operations and writes them into one log, so the order in which they arrive can
// be compared as well as the arguments.
class RecordingDelegate : public QObject, public ZQAlertViewDelegate
{
public:
    QStringList log;
    QList<int> tags;
    void clickButtonAtIndex(int index) override { log << u"click:%1"_s.arg(index); }
    void ZQAlertViewClickedButtonAtIndex(ZQAlertView* alert, int index) override
    {
        log << u"alert:%1"_s.arg(index);
        // The tag is read from the alert during the callback, so the alert must still be alive
        // when it tells its delegate.
        tags << alert->tag();
    }
};

// Answers only the second operation, as the system's screens do.
class TagOnlyDelegate : public QObject, public ZQAlertViewDelegate
{
public:
    QList<int> indices;
    void ZQAlertViewClickedButtonAtIndex(ZQAlertView*, int index) override { indices << index; }
};

// True when the label lays its text out as the characters they are, the
// way a reference label set to plain text does.
bool takenLiterally(const QLabel* label)
{
    // Rich text would lose its tags or turn an entity into one character, which changes the size
    // hint; plain text keeps the full width. The result is only meaningful for texts whose size
    // changes when read as markup, and with the same font and word wrap on both labels.
    QLabel plain;
    plain.setTextFormat(Qt::PlainText);
    plain.setFont(label->font());
    plain.setWordWrap(label->wordWrap());
    plain.setText(label->text());
    return plain.sizeHint() == label->sizeHint();
}

} // namespace

class TestAlertView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void title_data();
    void title();
    void serverTextIsShownAsItIs_data();
    void serverTextIsShownAsItIs();
    void buttonPlacement_data();
    void buttonPlacement();
    void pressReportsIndex_data();
    void pressReportsIndex();
    void bothCallbacksInOrder();
    void deletesItselfAfterDismissal();
    void coversAndBlocksTheScreen();
    void messageAreaGrowsThenScrolls_data();
    void messageAreaGrowsThenScrolls();
    void goneDelegateIsNotCalled();

private:
    std::unique_ptr<PhoneFixture> m_phone;
};

// Qt Test calls this before each data row, so no alert or tap carries over from one row to the
// next. When the check fails, the row's test function is not run.
void TestAlertView::init()
{
    m_phone = std::make_unique<PhoneFixture>();
    QVERIFY(m_phone->isExposed());
}

void TestAlertView::cleanup()
{
    // An alert that has been shown is a child of the phone's screen, so one still open or fading
    // is deleted along with that screen.
    m_phone.reset();
}

void TestAlertView::title_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    // A null title is replaced by the standard heading; the message is passed separately and stays
    // as given.
    QTest::newRow("empty gives the default") << QString() << u"温馨提示"_s;
    QTest::newRow("given") << u"版本更新"_s << u"版本更新"_s;
}

void TestAlertView::title()
{
    QFETCH(QString, title);
    QFETCH(QString, shown);
    // With five arguments the order is first button, second button, title, message, delegate. The
    // four-argument calls further down leave out the title, and the six-argument ones add a third
    // button title.
    auto* alert = new ZQAlertView(u"确定"_s, QString(), title, u"内容"_s, nullptr);
    alert->show();
    const auto* label = alert->findChild<QLabel*>(u"alertTitle"_s);
    QVERIFY(label);
    QCOMPARE(label->text(), shown);
    QCOMPARE(alert->findChild<QLabel*>(u"alertMessage"_s)->text(), u"内容"_s);
}

void TestAlertView::serverTextIsShownAsItIs_data()
{
    // Titles and messages often come from the server (errMsg, notices).
    QTest::addColumn<QString>("text");
    QTest::newRow("tags") << u"<b>账户</b>已冻结"_s;
    QTest::newRow("entity") << u"金额&lt;5元"_s;
    // As markup this would be three line breaks and one short line, so its size hint would be
    // clearly taller than that of the literal text.
    QTest::newRow("line breaks") << u"<br><br><br>请重新登录"_s;
}

void TestAlertView::serverTextIsShownAsItIs()
{
    QFETCH(QString, text);
    auto* alert = new ZQAlertView(u"确定"_s, QString(), text, text, nullptr);
    alert->show();
    const auto* title = alert->findChild<QLabel*>(u"alertTitle"_s);
    const auto* message = alert->findChild<QLabel*>(u"alertMessage"_s);
    QCOMPARE(title->text(), text);
    QCOMPARE(message->text(), text);
    QVERIFY(takenLiterally(title));
    QVERIFY(takenLiterally(message));
}

void TestAlertView::buttonPlacement_data()
{
    QTest::addColumn<QStringList>("titles");
    // objectName, x, width of each button made
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("xs");
    QTest::addColumn<int>("width");
    // The x values follow from the widths. One button: 108 + 103 leaves 109 of 320 on the right.
    // Two: 50 + 103 + 14 + 103 + 50 = 320. Three: 38 + 75 + 9 + 75 + 9 + 75 = 281, leaving 39.
    const QString a = u"确定"_s, b = u"取消"_s, c = u"更多"_s;
    QTest::newRow("first only") << QStringList{a, {}, {}} << QStringList{u"alertButton0"_s} << QList<int>{108} << 103;
    QTest::newRow("second only") << QStringList{{}, b, {}} << QStringList{u"alertButton1"_s} << QList<int>{108} << 103;
    // A button keeps the number of its argument position even when the ones before it are missing:
    // the third title alone gives alertButton2, in the place of a single button.
    QTest::newRow("third only") << QStringList{{}, {}, c} << QStringList{u"alertButton2"_s} << QList<int>{108} << 103;
    QTest::newRow("first and second") << QStringList{a, b, {}}
                                      << QStringList{u"alertButton0"_s, u"alertButton1"_s} << QList<int>{50, 167} << 103;
    QTest::newRow("first and third") << QStringList{a, {}, c}
                                     << QStringList{u"alertButton0"_s, u"alertButton2"_s} << QList<int>{50, 167} << 103;
    QTest::newRow("second and third") << QStringList{{}, b, c}
                                      << QStringList{u"alertButton1"_s, u"alertButton2"_s} << QList<int>{50, 167} << 103;
    QTest::newRow("three") << QStringList{a, b, c}
                           << QStringList{u"alertButton0"_s, u"alertButton1"_s, u"alertButton2"_s}
                           << QList<int>{38, 122, 206} << 75;
}

void TestAlertView::buttonPlacement()
{
    QFETCH(QStringList, titles);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, xs);
    QFETCH(int, width);
    auto* alert = new ZQAlertView(titles[0], titles[1], titles[2], QString(), u"消息"_s, nullptr);
    alert->show();
    const auto buttons = alert->findChildren<UIButton*>();
    // Comparing the count first proves that an empty title makes no button at all, not merely a
    // hidden one.
    QCOMPARE(buttons.size(), names.size());
    // The first button found sets the common height; -1 marks that none has been seen yet.
    int top = -1;
    for (int i = 0; i < names.size(); ++i) {
        const auto* button = alert->findChild<UIButton*>(names[i]);
        QVERIFY2(button, qPrintable(names[i]));
        QCOMPARE(button->geometry().x(), xs[i]);
        QCOMPARE(button->width(), width);
        QCOMPARE(button->height(), 36);
        if (top < 0)
            top = button->y();
        QCOMPARE(button->y(), top);
    }
    // Five points below the message area.
    const auto* area = alert->findChild<QScrollArea*>(u"alertMessageArea"_s);
    // QRect::bottom() is the last row inside the area, so 1 is added to reach the first row below
    // it. An area ending at row 100 puts the buttons at 106.
    QCOMPARE(top, area->geometry().bottom() + 1 + 5);
}

void TestAlertView::pressReportsIndex_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("press");
    QTest::newRow("single first") << QStringList{u"确定"_s, {}, {}} << 0;
    // The reported index is the argument position, not the place among visible buttons: a lone
    // second button reports 1.
    QTest::newRow("single second") << QStringList{{}, u"取消"_s, {}} << 1;
    QTest::newRow("second of two") << QStringList{u"确定"_s, u"取消"_s, {}} << 1;
    QTest::newRow("third of three") << QStringList{u"a"_s, u"b"_s, u"c"_s} << 2;
}

void TestAlertView::pressReportsIndex()
{
    QFETCH(QStringList, titles);
    QFETCH(int, press);
    // This delegate leaves clickButtonAtIndex to the interface's default, so the row also shows
    // that a delegate may answer just the one operation.
    TagOnlyDelegate delegate;
    auto* alert = new ZQAlertView(titles[0], titles[1], titles[2], u"标题"_s, u"消息"_s, &delegate);
    alert->show();
    m_phone->tap(alert->button(press));
    QCOMPARE(delegate.indices, QList<int>{press});
}

void TestAlertView::bothCallbacksInOrder()
{
    RecordingDelegate delegate;
    auto* alert = new ZQAlertView(u"确定"_s, u"取消"_s, u"删除吗？"_s, &delegate);
    alert->setTag(7);
    alert->show();
    m_phone->tap(alert->button(1));
    // A press calls clickButtonAtIndex before ZQAlertViewClickedButtonAtIndex, and both receive
    // the same index.
    QCOMPARE(delegate.log, (QStringList{u"click:1"_s, u"alert:1"_s}));
    QCOMPARE(delegate.tags, QList<int>{7});
    // A second press during the fade-out reports nothing more.
    m_phone->tap(alert->button(0));
    QCOMPARE(delegate.log.size(), 2);
}

void TestAlertView::deletesItselfAfterDismissal()
{
    // QPointer turns null when the alert is deleted. A raw pointer would be left dangling and
    // could not show that the deletion took place.
    QPointer<ZQAlertView> alert = new ZQAlertView(u"确定"_s, QString(), u"消息"_s);
    alert->show();
    QVERIFY(alert->isVisible());
    m_phone->tap(alert->button(0));
    QVERIFY(alert->isDismissing());
    // The deletion comes after the dismissal has begun, so the event loop has to run before the
    // pointer clears.
    QTRY_VERIFY(alert.isNull());
}

void TestAlertView::coversAndBlocksTheScreen()
{
    auto* below = new QPushButton(u"下面"_s, m_phone->view());
    below->setGeometry(10, 10, 100, 40);
    below->show();
    int belowTaps = 0;
    connect(below, &QPushButton::clicked, this, [&belowTaps] { ++belowTaps; });
    // The first tap proves the button can be reached without an alert; otherwise the unchanged
    // count later would prove nothing.
    m_phone->tap(below);
    QCOMPARE(belowTaps, 1);

    auto* alert = new ZQAlertView(u"确定"_s, QString(), u"消息"_s);
    alert->show();
    // No parent was passed, so show() itself must have put the alert on the screen, at the
    // screen's full size.
    QCOMPARE(alert->parentWidget(), m_phone->screen());
    QCOMPARE(alert->geometry(), m_phone->screen()->rect());
    m_phone->tap(below);
    QCOMPARE(belowTaps, 1);
    // A tap beside the alert's own buttons is swallowed and does not dismiss it either.
    QVERIFY(alert->isVisible() && !alert->isDismissing());
}

void TestAlertView::messageAreaGrowsThenScrolls_data()
{
    QTest::addColumn<int>("repeat");
    QTest::addColumn<QString>("expect");
    QTest::newRow("short keeps 55") << 1 << u"min"_s;
    QTest::newRow("longer grows") << 8 << u"grown"_s;
    QTest::newRow("very long scrolls") << 200 << u"max"_s;
}

void TestAlertView::messageAreaGrowsThenScrolls()
{
    QFETCH(int, repeat);
    QFETCH(QString, expect);
    // The sentence has 14 characters, so the rows give messages of 14, 112 and 2800 characters.
    auto* alert = new ZQAlertView(u"确定"_s, QString(), u"您的登录已超时，请重新登录。"_s.repeated(repeat));
    alert->show();
    const int h = alert->findChild<QScrollArea*>(u"alertMessageArea"_s)->height();
    // The area may take the screen height less 152 points; on a screen 480 high that would be 328.
    // Beyond this the area stops growing and its content scrolls.
    const int max = PhoneScreen::height() - 152;
    if (expect == u"min"_s)
        QCOMPARE(h, 55);
    else if (expect == u"grown"_s)
        QVERIFY2(h > 55 && h < max, qPrintable(QString::number(h)));
    else
        QCOMPARE(h, max);
    QVERIFY(alert->backgroundFrame().top() >= 0);
    QVERIFY(alert->backgroundFrame().bottom() < PhoneScreen::height());
}

void TestAlertView::goneDelegateIsNotCalled()
{
    auto* delegate = new RecordingDelegate;
    auto* alert = new ZQAlertView(u"确定"_s, QString(), u"消息"_s, delegate);
    alert->show();
    // The delegate dies while the alert is still up. The alert must then report no delegate, and a
    // press must still dismiss it without calling into the deleted object.
    delete delegate;
    QCOMPARE(alert->callBackDelegate(), nullptr);
    m_phone->tap(alert->button(0));
    QVERIFY(alert->isDismissing());
}

QTEST_MAIN(TestAlertView)
#include "tst_alertview.moc"
