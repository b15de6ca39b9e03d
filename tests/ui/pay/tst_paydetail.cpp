// The payment confirmation against a local server, its two timers ticked by
// the test: when the status is asked, the timeout, a refusal, a failed
// query, the acceptance, the password rules, the booking with its PIN block,
// a booking whose answer is lost, and the success event.

#include "payfixture.h"

#include "core/store/systemdate.h"
#include "platform/automation/automationwidgets.h"
#include "platform/ui/uibutton.h"
#include "screens/pay/detail/paydetailviewcontroller.h"
#include "screens/pay/detail/paypasswordfield.h"
#include "screens/pay/result/payresultviewcontroller.h"
#include "screens/pay/search/paysearchviewcontroller.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {
// The bank's answer once the payee has accepted. open() gives the page the masked name 钱*, so
// seeing 钱一 in the payee label proves that the name was taken from this answer.
const QByteArray kAccepted = "<authorizationStatus>2</authorizationStatus><payeeAccList><Element>"
                             "<accountName>钱一</accountName><accountNumber>6222020000000009</accountNumber>"
                             "<tranAmt>12.50</tranAmt></Element></payeeAccList>";
// An answer with the given status and an empty payee list. The tests use "1" for undecided, "3"
// for refused, "5" for booked and "6" for failed; "2" gives an acceptance that names no payee.
QByteArray status(const char* s)
{
    return QByteArray("<authorizationStatus>") + s + "</authorizationStatus><payeeAccList/>";
}
} // namespace

// Each test gets its page from open(), or from openAccepted() once the payee has agreed, and moves
// the page's clock with tick(). The ticks cost no real time, but the local server's answers do, so
// tests alternate between ticking and waiting on the event loop. Replies are set up before the
// tick or tap that causes the request. Request counts taken at the server show what the page
// really sent, and the alerts and the top of the navigation stack show where it went.
class TestPayDetail : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ReceiveFixture::initTestCase(true); }
    void init()
    {
        QVERIFY(m_fx.setUp());
        // This must come after setUp(), which switches manual ticks off. Without it the page's own
        // timers would run beside tick(), and the exact counts below would not hold.
        PayDetailView::setManualTicksForTesting(true);
    }
    void cleanup() { m_fx.tearDown(); }

    void opensWaiting();
    void firstQueryAtTheFifthTick();
    void slowAnswerHoldsTheNextQuery();
    void undecidedKeepsPolling();
    void timeoutAtTheLimit();
    void refusalStopsBothTimers();
    void failedQueryStopsPollingNotTheTimeout();
    void acceptanceEnablesTheButton();
    void acceptanceWithoutPayeeKeepsTheButtonDisabled();
    void passwordChecks_data();
    void passwordChecks();
    void passwordFieldTakesSixDigitsOnly();
    void passwordStaysSecret();
    void bookingSendsThePinBlock();
    void lostBookingAnswerAsksTheBank_data();
    void lostBookingAnswerAsksTheBank();
    void successEventFields();
    void backStopsTheTimers();

private:
    PayDetailViewController* open();
    PayDetailViewController* openAccepted();
    // One pass stands for one second: first the timer that counts towards the timeout, then the
    // one that paces the status queries. Both handlers are called directly, even when the page has
    // stopped its timers, so ticking after a stop checks that the handlers themselves then do
    // nothing.
    static void tick(PayDetailViewController* detail, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            detail->payDetailView()->mainTimerTick();
            detail->payDetailView()->timerTick();
        }
    }
    int statusQueries() const { return m_fx.count(u"qryReceiveConfrimResult"_s); }

    PayFixture m_fx;
    // Set by open(). It is the page that the tests expect on top again after the detail page is
    // left; as a QPointer it becomes null if that page is destroyed.
    QPointer<PaySearchViewController> m_search;
};

// Presents a payee selection in its own navigation stack and pushes the detail page onto it, as
// picking a payee would. view() is called here because callers use payDetailView() straight away.
// No tick has happened yet when this returns.
PayDetailViewController* TestPayDetail::open()
{
    m_search = new PaySearchViewController(nullptr, {}, u"12.50"_s, u"6222020000000001"_s);
    m_fx.root()->presentViewController(new UINavigationController(m_search), false);
    auto* detail = new PayDetailViewController(m_search, u"12.50"_s, u"6222020000000001"_s, u"钱*"_s,
                                               u"6222020000000009"_s, u"Norvane银行"_s);
    m_search->navigationController()->pushViewController(detail, false);
    detail->view();
    return detail;
}

// Brings the page to the state where the password can be entered: five ticks send the first query
// and kAccepted answers it. Returns nullptr if the button is not enabled within 5 s, because
// QVERIFY cannot be used in a function that returns a value; callers have to check the result.
PayDetailViewController* TestPayDetail::openAccepted()
{
    m_fx.reply(u"qryReceiveConfrimResult"_s, kAccepted);
    PayDetailViewController* detail = open();
    tick(detail, 5);
    if (!QTest::qWaitFor([detail] { return detail->payDetailView()->confirmButton()->isEnabled(); }, 5000))
        return nullptr;
    return detail;
}

// Checks the page before any tick: both timers run, no query is outstanding and the button is
// disabled with the waiting text.
void TestPayDetail::opensWaiting()
{
    PayDetailViewController* detail = open();
    PayDetailView* view = detail->payDetailView();
    QCOMPARE(detail->title(), u"确认付款"_s);
    QVERIFY(view->isMainTimerRunning());
    QVERIFY(view->isTimerRunning());
    QVERIFY(view->canCallRequest());
    QVERIFY(!view->confirmButton()->isEnabled());
    QCOMPARE(view->confirmButton()->title(), u"待收款人确认，请稍候..."_s);
    QVERIFY(!view->tipsLabel()->isVisible());
    QCOMPARE(view->payeeLabel()->text(), u"钱*"_s);
    // The payer's own number is shortened to its first and last four digits, 6222020000000001
    // becoming 6222****0001, while the payee's number on the next line stays whole so that it can
    // be compared.
    QCOMPARE(view->tableView()->findChild<QLabel*>(u"payerAccountLabel"_s)->text(), u"6222****0001"_s);
    QCOMPARE(view->tableView()->findChild<QLabel*>(u"payeeAccountLabel"_s)->text(), u"6222020000000009"_s);
    QCOMPARE(view->tableView()->findChild<QLabel*>(u"moneyLabel"_s)->text(), u"12.50元"_s);
    QCOMPARE(view->passwordField()->tag(), int(PayDetailView::kPasswordTag));
    QVERIFY(PayFixture::tracked(u"确认付款页"_s));
}

void TestPayDetail::firstQueryAtTheFifthTick()
{
    // The first tick comes at once, so the fifth is about 4 s after opening.
    m_fx.reply(u"qryReceiveConfrimResult"_s, status("1"));
    PayDetailViewController* detail = open();
    tick(detail, 4);
    // A query sent too early would need a moment to reach the server, so the zero is only
    // meaningful after this wait.
    QTest::qWait(100);
    QCOMPARE(statusQueries(), 0);
    tick(detail);
    QVERIFY(m_fx.waitForRequests(u"qryReceiveConfrimResult"_s, 1));
    // The whole body is compared: the query carries the channel and the device, and no order
    // number or amount.
    QCOMPARE(m_fx.bodies(u"qryReceiveConfrimResult"_s).first(),
             u"channelType=8&deviceID="_s + GlobalDataManager::getDeviceId());
    QCOMPARE(detail->payDetailView()->mainTimerCount(), 5);
}

// Holds the answer back for 1.5 s to show that at most one status query is outstanding, however
// many ticks pass.
void TestPayDetail::slowAnswerHoldsTheNextQuery()
{
    m_fx.reply(u"qryReceiveConfrimResult"_s, status("1"), "000", 1500);
    PayDetailViewController* detail = open();
    tick(detail, 5);
    QVERIFY(m_fx.waitForRequests(u"qryReceiveConfrimResult"_s, 1));
    QVERIFY(!detail->payDetailView()->canCallRequest());
    // Seven seconds go by with the answer outstanding: no second query.
    tick(detail, 7);
    // The count began again from zero with the query at the fifth tick and goes on while the
    // answer is awaited, so it reads 7 here and not 12.
    QCOMPARE(detail->payDetailView()->pollCount(), 7);
    QTest::qWait(100);
    QCOMPARE(statusQueries(), 1);
    // The answer comes; the interval has long passed, so the next tick asks.
    QTRY_VERIFY_WITH_TIMEOUT(detail->payDetailView()->canCallRequest(), 10000);
    tick(detail);
    QVERIFY(m_fx.waitForRequests(u"qryReceiveConfrimResult"_s, 2));
}

// Three rounds of five ticks, each answered with "1". The expected number of requests is
// cumulative, and each round waits until the page may ask again, since otherwise the next five
// ticks would send nothing.
void TestPayDetail::undecidedKeepsPolling()
{
    m_fx.reply(u"qryReceiveConfrimResult"_s, status("1"));
    PayDetailViewController* detail = open();
    for (int n = 1; n <= 3; ++n) {
        tick(detail, 5);
        QVERIFY(m_fx.waitForRequests(u"qryReceiveConfrimResult"_s, n));
        QTRY_VERIFY(detail->payDetailView()->canCallRequest());
    }
    QVERIFY(detail->payDetailView()->isMainTimerRunning());
    QVERIFY(m_fx.alerts().isEmpty());
}

void TestPayDetail::timeoutAtTheLimit()
{
    // A query every 5 ticks and a timeout at 12. The limits are stored before open(), so that they
    // are in place when the page is built.
    PayFixture::setLimits(5, 12);
    m_fx.reply(u"qryReceiveConfrimResult"_s, status("1"));
    PayDetailViewController* detail = open();
    tick(detail, 11);
    QVERIFY(m_fx.alerts().isEmpty());
    // The twelfth tick reaches the limit; the eleven before it must not raise the alert.
    tick(detail);
    QCOMPARE(m_fx.alerts().size(), 1);
    ZQAlertView* alert = m_fx.alerts().first();
    QCOMPARE(alert->titleString(), u"温馨提示"_s);
    QCOMPARE(alert->myMessage(), u"操作超时"_s);
    QCOMPARE(alert->tag(), int(PayDetailViewController::TimeoutAlertTag));
    QVERIFY(!detail->payDetailView()->isMainTimerRunning());
    QVERIFY(!detail->payDetailView()->isTimerRunning());
    QCOMPARE(detail->payDetailView()->mainTimerCount(), 0);
    // The handlers are still called here although the timers have stopped; a second alert would
    // mean that they went on counting.
    tick(detail, 10);
    QCOMPARE(m_fx.alerts().size(), 1);
    // Its button leaves for the payee selection.
    alert->button(0)->click();
    QTRY_COMPARE(m_search->navigationController()->topViewController(), m_search.data());
}

// A refusal ends the waiting for good: one alert, both timers stopped and no way back to polling.
void TestPayDetail::refusalStopsBothTimers()
{
    PayFixture::setLimits(5, 12);
    m_fx.reply(u"qryReceiveConfrimResult"_s, status("3"));
    PayDetailViewController* detail = open();
    tick(detail, 5);
    QVERIFY(QTest::qWaitFor([this] { return !m_fx.alerts().isEmpty(); }, 5000));
    ZQAlertView* alert = m_fx.alerts().first();
    QCOMPARE(alert->myMessage(), u"收款人已拒绝"_s);
    QCOMPARE(alert->tag(), int(PayDetailViewController::RefusedAlertTag));
    QVERIFY(!detail->payDetailView()->isMainTimerRunning());
    QVERIFY(!detail->payDetailView()->isTimerRunning());
    // After an undecided answer this becomes true again. After a refusal it stays false although
    // the answer has arrived, so no later tick can ask.
    QVERIFY(!detail->payDetailView()->canCallRequest());
    QVERIFY(PayFixture::tracked(u"弹出收款方拒绝收款提示框"_s));
    // No timeout follows, no further query.
    tick(detail, 20);
    QTest::qWait(100);
    QCOMPARE(m_fx.alerts().size(), 1);
    QCOMPARE(statusQueries(), 1);
    alert->button(0)->click();
    QTRY_COMPARE(m_search->navigationController()->topViewController(), m_search.data());
}

// A status query whose answer breaks off ends the polling silently. The customer hears of it only
// through the timeout, which goes on counting.
void TestPayDetail::failedQueryStopsPollingNotTheTimeout()
{
    PayFixture::setLimits(5, 12);
    // The content is an ordinary undecided answer with its body cut short, so what fails is the
    // transfer and not the bank's decision.
    FixtureServer::Reply cut = FixtureServer::Reply::xml(ReceiveFixture::envelope(status("1")));
    cut.cutBody = true;
    m_fx.server()->route("/qryReceiveConfrimResult", cut);
    PayDetailViewController* detail = open();
    tick(detail, 5);
    QVERIFY(m_fx.waitForRequests(u"qryReceiveConfrimResult"_s, 1));
    QVERIFY(ReceiveFixture::waitIdle());
    QVERIFY(!detail->payDetailView()->canCallRequest());
    // Eleven ticks in all: past the tenth, where a second query would have been due, and one short
    // of the timeout at 12. The next single tick raises the alert.
    tick(detail, 6);
    QTest::qWait(100);
    QCOMPARE(statusQueries(), 1);
    QVERIFY(m_fx.alerts().isEmpty());
    tick(detail);
    QCOMPARE(m_fx.alerts().size(), 1);
    QCOMPARE(m_fx.alerts().first()->myMessage(), u"操作超时"_s);
}

// With the payee named in the answer, the page unlocks the button, replaces the masked name and
// shows the tip.
void TestPayDetail::acceptanceEnablesTheButton()
{
    PayDetailViewController* detail = openAccepted();
    QVERIFY(detail);
    PayDetailView* view = detail->payDetailView();
    QCOMPARE(view->confirmButton()->title(), u"确认付款"_s);
    QVERIFY(view->tipsLabel()->isVisible());
    QCOMPARE(view->tipsLabel()->text(), u"收款人已确认，请仔细核对后再付款"_s);
    QCOMPARE(view->payeeLabel()->text(), u"钱一"_s);
    QCOMPARE(view->payeeAccountLabel()->text(), u"6222020000000009"_s);
    QCOMPARE(detail->tranAmt(), u"12.50"_s);
    // Both timers are stopped on acceptance, so no timeout can interrupt the customer while the
    // password is being typed.
    QVERIFY(!view->isMainTimerRunning());
    QVERIFY(!view->isTimerRunning());
    QVERIFY(m_fx.alerts().isEmpty());
}

// Status 2 alone is not enough to pay. The tip appears and the polling timer stops, but without a
// payee element the button stays disabled and the label keeps the masked name from open().
void TestPayDetail::acceptanceWithoutPayeeKeepsTheButtonDisabled()
{
    m_fx.reply(u"qryReceiveConfrimResult"_s, status("2"));
    PayDetailViewController* detail = open();
    tick(detail, 5);
    QTRY_VERIFY(detail->payDetailView()->tipsLabel()->isVisible());
    QVERIFY(!detail->payDetailView()->confirmButton()->isEnabled());
    QVERIFY(!detail->payDetailView()->isTimerRunning());
    QCOMPARE(detail->payDetailView()->payeeLabel()->text(), u"钱*"_s);
}

// An empty field and a short one get different messages. The text in the last row is no error but
// the progress message of a transfer under way.
void TestPayDetail::passwordChecks_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << "" << "请先输入取款密码";
    QTest::newRow("one digit") << "1" << "密码长度少于6位";
    QTest::newRow("five digits") << "12345" << "密码长度少于6位";
    QTest::newRow("six digits") << "123456" << "正在转账...";
}

void TestPayDetail::passwordChecks()
{
    QFETCH(QString, password);
    QFETCH(QString, message);
    // The booking is answered only after 2 s, so the progress message is still on screen when it
    // is compared below.
    m_fx.reply(u"allBankTransferConfirm"_s, {}, "000", 2000);
    PayDetailViewController* detail = openAccepted();
    QVERIFY(detail);
    AutomationWidgets::typeInto(detail->payDetailView()->passwordField(), password);
    detail->confirmButtonEvents();
    QCOMPARE(ReceiveFixture::messages(detail->view()), QStringList{message});
    QTest::qWait(100);
    // A request may have reached the server or still be on its way, so both are added up. The sum
    // must be above zero for six digits and exactly zero for anything shorter.
    QCOMPARE(m_fx.count(u"allBankTransferConfirm"_s) + int(ReceiveFixture::outstanding().size()) > 0,
             password.size() == 6);
}

void TestPayDetail::passwordFieldTakesSixDigitsOnly()
{
    PayDetailViewController* detail = open();
    PayPasswordField* field = detail->payDetailView()->passwordField();
    // The letter and the point are dropped and the 7 is one digit too many, which leaves 123456.
    AutomationWidgets::typeInto(field, u"12a3.4567"_s);
    QCOMPARE(field->text(), u"123456"_s);
    AutomationWidgets::typeInto(field, u"\b"_s);
    QCOMPARE(field->text(), u"12345"_s);
    // Nothing comes in from the clipboard.
    QGuiApplication::clipboard()->setText(u"9"_s);
    AutomationWidgets::typeInto(field, QString(), u"Ctrl+V"_s);
    AutomationWidgets::typeInto(field, QString(), u"Shift+Insert"_s);
    QCOMPARE(field->text(), u"12345"_s);
    // Nor goes out to it.
    QGuiApplication::clipboard()->clear();
    // Copy and cut need a selection to act on; without it the empty clipboard would prove nothing.
    field->selectAll();
    AutomationWidgets::typeInto(field, QString(), u"Ctrl+C"_s);
    AutomationWidgets::typeInto(field, QString(), u"Ctrl+X"_s);
    QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
    QCOMPARE(field->text(), u"12345"_s);
    QCOMPARE(field->contextMenuPolicy(), Qt::NoContextMenu);
    QVERIFY(field->inputMethodHints().testFlag(Qt::ImhSensitiveData));
    QVERIFY(field->inputMethodHints().testFlag(Qt::ImhDigitsOnly));
    QVERIFY(field->inputMethodHints().testFlag(Qt::ImhNoPredictiveText));
    QCOMPARE(field->echoMode(), QLineEdit::Password);
}

// Looks for the typed digits in the text of each visible widget on the screen, and in the
// description that the automation gives of the field itself.
void TestPayDetail::passwordStaysSecret()
{
    PayDetailViewController* detail = open();
    PayPasswordField* field = detail->payDetailView()->passwordField();
    AutomationWidgets::typeInto(field, u"123456"_s);
    QWidget* screen = m_fx.window()->screen();
    for (QWidget* w : AutomationWidgets::visibleWidgets(screen))
        QVERIFY2(!AutomationWidgets::textOf(w).contains(u"123456"_s), qPrintable(w->objectName()));
    QVERIFY(AutomationWidgets::describe(field, screen).value(u"text"_s).toString() != u"123456"_s);
}

// Goes through a real tap on the button instead of calling its handler, so it also shows that the
// button can be reached on the screen.
void TestPayDetail::bookingSendsThePinBlock()
{
    m_fx.reply(u"allBankTransferConfirm"_s, {});
    PayDetailViewController* detail = openAccepted();
    QVERIFY(detail);
    AutomationWidgets::typeInto(detail->payDetailView()->passwordField(), u"123456"_s);
    const auto point = AutomationWidgets::tapPoint(detail->payDetailView()->confirmButton(), m_fx.window()->screen());
    QVERIFY(point);
    QCOMPARE(AutomationWidgets::tapAt(m_fx.window()->screen(), *point), QString());
    QVERIFY(m_fx.waitForRequests(u"allBankTransferConfirm"_s, 1));
    const QString body = m_fx.bodies(u"allBankTransferConfirm"_s).first();
    QCOMPARE(ReceiveFixture::names(body), (QStringList{u"channelType"_s, u"deviceID"_s, u"password"_s}));
    const QString block = ReceiveFixture::value(body, u"password"_s);
    // 256 upper-case hexadecimal digits are 1024 bits, the length of kModulus in the fixture.
    QVERIFY2(QRegularExpression(u"^[0-9A-F]{256}$"_s).match(block).hasMatch(), qPrintable(block));
    QVERIFY(!body.contains(u"123456"_s));
    // The typed digits are gone from the field.
    QVERIFY(detail->payDetailView()->passwordField()->text().isEmpty());
    UINavigationController* nav = detail->navigationController();
    QTRY_VERIFY(qobject_cast<PayResultViewController*>(nav->topViewController()));
    QVERIFY(PayFixture::tracked(u"付款成功"_s));
}

// When the booking's answer is lost, the page asks for the status. "5" leads to the result page,
// "6" to a failure alert, and "2" asks for the password again because the payment is accepted but
// not booked. If that query fails too, the customer is told to check the records later.
void TestPayDetail::lostBookingAnswerAsksTheBank_data()
{
    QTest::addColumn<QByteArray>("state");   // the bank's word; "" when asking fails too
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("alert");
    QTest::addColumn<QString>("message");
    QTest::newRow("booked") << QByteArray("5") << true << "" << "";
    QTest::newRow("failed") << QByteArray("6") << false << "付款失败" << "";
    QTest::newRow("not booked") << QByteArray("2") << false << "" << "付款未完成，请重新输入取款密码确认付款";
    QTest::newRow("no answer either") << QByteArray() << false << "未收到银行的答复，请稍后在记录查询中核对付款结果"
                                      << "";
}

void TestPayDetail::lostBookingAnswerAsksTheBank()
{
    QFETCH(QByteArray, state);
    QFETCH(bool, result);
    QFETCH(QString, alert);
    QFETCH(QString, message);
    PayDetailViewController* detail = openAccepted();
    QVERIFY(detail);
    // The routes are changed only now, because openAccepted() needs a complete status answer to
    // get this far.
    FixtureServer::Reply cut = FixtureServer::Reply::xml(ReceiveFixture::envelope({}));
    cut.cutBody = true;
    m_fx.server()->route("/allBankTransferConfirm", cut);
    if (state.isEmpty())
        m_fx.server()->route("/qryReceiveConfrimResult", cut);
    else
        m_fx.reply(u"qryReceiveConfrimResult"_s, status(state.constData()));
    // openAccepted() has already sent a status query, so the one that follows the lost booking is
    // counted from here.
    const int before = statusQueries();
    AutomationWidgets::typeInto(detail->payDetailView()->passwordField(), u"123456"_s);
    detail->confirmButtonEvents();
    QVERIFY(m_fx.waitForRequests(u"qryReceiveConfrimResult"_s, before + 1));
    QVERIFY(ReceiveFixture::waitIdle());
    UINavigationController* nav = detail->navigationController();
    if (result) {
        QTRY_VERIFY(qobject_cast<PayResultViewController*>(nav->topViewController()));
        QVERIFY(m_fx.alerts().isEmpty());
        return;
    }
    QTest::qWait(100);
    QCOMPARE(nav->topViewController(), detail);
    QCOMPARE(m_fx.alerts().size(), alert.isEmpty() ? 0 : 1);
    if (!alert.isEmpty())
        QCOMPARE(m_fx.alerts().first()->myMessage(), alert);
    QCOMPARE(ReceiveFixture::messages(detail->view()), message.isEmpty() ? QStringList() : QStringList{message});
    // Asked once, not polled.
    QCOMPARE(statusQueries(), before + 1);
    // The booking itself must not be sent again by the page, since the first one may have gone
    // through although its answer was lost.
    QCOMPARE(m_fx.count(u"allBankTransferConfirm"_s), 1);
}

// The event is a flat list in which names and values alternate, so values.at(9) is the date that
// belongs to WT.tx_id at index 8.
void TestPayDetail::successEventFields()
{
    // 2013-05-01 09:08:07 at UTC+8, as the server time of the launch.
    const QDateTime when(QDate(2013, 5, 1), QTime(9, 8, 7), QTimeZone(8 * 3600));
    // The server time is stored as text, in milliseconds since the epoch.
    GlobalDataManager::sharedDataManager().dataDic().insert(kGlobalDataManager_SystemTime,
                                                            QString::number(when.toMSecsSinceEpoch()));
    // The expected strings are formatted from this value, so the test does not depend on the zone
    // it is expressed in; that it is the same instant as the stored one is checked separately
    // below.
    const QDateTime local = SystemDate::systemDate();
    const QStringList values = PayDetailViewController::successTrackValues(u"12.50"_s);
    QCOMPARE(values, (QStringList{u"WT.pn_sku"_s, u"付款"_s, u"WT.page_name"_s, u"付款成功"_s, u"WT.tx_i"_s,
                                  local.toString(u"yyyyMMddHHmmss"_s), u"WT.tx_s"_s, u"12.50"_s, u"WT.tx_id"_s,
                                  local.toString(u"MM/dd/yyyy"_s), u"WT.tx_it"_s, local.toString(u"HH:mm:ss"_s)}));
    QCOMPARE(local.toMSecsSinceEpoch(), when.toMSecsSinceEpoch());
    QVERIFY(QRegularExpression(u"^\\d{2}/\\d{2}/\\d{4}$"_s).match(values.at(9)).hasMatch());
}

// Leaves the page while a status query is outstanding, its answer held back for 1 s.
void TestPayDetail::backStopsTheTimers()
{
    m_fx.reply(u"qryReceiveConfrimResult"_s, status("1"), "000", 1000);
    PayDetailViewController* detail = open();
    QPointer<PayDetailViewController> guard(detail);
    tick(detail, 5);
    QVERIFY(m_fx.waitForRequests(u"qryReceiveConfrimResult"_s, 1));
    detail->backButtonEvents();
    // The page can still be read here, as it is destroyed only later, once the event loop runs;
    // the guard waits for that.
    QVERIFY(!detail->payDetailView()->isMainTimerRunning());
    QVERIFY(!detail->payDetailView()->isTimerRunning());
    QCOMPARE(detail->payDetailView()->mainTimerCount(), 0);
    QTRY_COMPARE(m_search->navigationController()->topViewController(), m_search.data());
    QTRY_VERIFY(!guard);
    // Longer than the server's delay of 1000 ms, so an answer that still came in would do so with
    // the page already gone. It must not bring up an alert.
    QTest::qWait(1200);
    QVERIFY(m_fx.alerts().isEmpty());
}

QTEST_MAIN(TestPayDetail)
#include "tst_paydetail.moc"
