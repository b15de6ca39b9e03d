// The payment result: what it shows, and the two notifications that end the
// payment, from its buttons and its back button.

#include "payfixture.h"

#include "platform/automation/automationwidgets.h"
#include "platform/ui/uibutton.h"
#include "screens/pay/paycommon.h"
#include "screens/pay/result/payresultview.h"
#include "screens/pay/result/payresultviewcontroller.h"
#include "screens/pay/search/paysearchviewcontroller.h"
#include "screens/pay/shake/payshakeviewcontroller.h"

#include <QLabel>

using namespace Qt::StringLiterals;

// Checks the last page of a payment, which does not close itself but posts a notification that
// pages below it act on. showResult() builds the stack as a payment leaves it: the entry page, a
// presented navigation stack with the payee selection, and the result on top. One test reads the
// page, one taps each button and records what is posted, and one posts the notification by hand to
// see the entry page dismiss everything above it. The recording handlers hang on m_observer, which
// cleanup() unregisters after each test.
class TestPayResult : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ReceiveFixture::initTestCase(true); }
    void init() { QVERIFY(m_fx.setUp()); }
    void cleanup()
    {
        // The handlers hold a reference to a list local to the test that registered them. They
        // have to go before anything else posts, and removing them here also covers a test that
        // failed half-way.
        NotificationCenter::defaultCenter().removeObserver(&m_observer);
        m_fx.tearDown();
    }

    void showsTheSubmittedPayment();
    void buttonsPostTheirNotifications_data();
    void buttonsPostTheirNotifications();
    void payAgainReturnsToTheEntry();

private:
    PayResultViewController* showResult();

    PayFixture m_fx;
    QPointer<PayShakeViewController> m_shake;
    QObject m_observer;
};

PayResultViewController* TestPayResult::showResult()
{
    // Puts the payer's two accounts in the store before the entry page is built; only the first
    // gets a balance.
    PayFixture::storeAccounts({u"50000.00"_s});
    m_shake = m_fx.push<PayShakeViewController>();
    auto* search = new PaySearchViewController(m_shake, {}, u"12.50"_s, u"6222020000000001"_s);
    auto* nav = new UINavigationController(search);
    m_shake->presentViewController(nav, false);
    auto* result = new PayResultViewController(search);
    nav->pushViewController(result, false);
    result->view();
    return result;
}

void TestPayResult::showsTheSubmittedPayment()
{
    PayResultViewController* result = showResult();
    QCOMPARE(result->title(), u"付款结果"_s);
    PayResultView* view = result->payResultView();
    QCOMPARE(view->messageLabel()->text(), u"恭喜您，您已成功提交付款！"_s);
    QCOMPARE(view->payAgainButton()->title(), u"继续付款"_s);
    QCOMPARE(view->queryRecordButton()->title(), u"结果查询"_s);
    QCOMPARE(view->payAgainButton()->height(), 45);
    // QRect::bottom() is the last row inside the button, hence the 1 before the gap of 15.
    QCOMPARE(view->queryRecordButton()->y(), view->payAgainButton()->geometry().bottom() + 1 + 15);
    QVERIFY(PayFixture::tracked(u"付款结果页"_s));
}

// The back button posts the same notification as paying again, so leaving the page either way ends
// the payment.
void TestPayResult::buttonsPostTheirNotifications_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("notification");
    QTest::newRow("继续付款") << "payAgainButton" << PayCommon::kPayAgain;
    QTest::newRow("返回") << "backButton" << PayCommon::kPayAgain;
    QTest::newRow("结果查询") << "queryRecordButton" << PayCommon::kGoToRecordView;
}

void TestPayResult::buttonsPostTheirNotifications()
{
    QFETCH(QString, button);
    QFETCH(QString, notification);
    PayResultViewController* result = showResult();
    QStringList posted;
    // Both names are observed in each row, so the comparison with a one-element list also catches
    // a wrong, additional or repeated notification.
    for (const QString& name : {PayCommon::kPayAgain, PayCommon::kGoToRecordView})
        NotificationCenter::defaultCenter().addObserver(&m_observer, name,
                                                        [&posted, name](const Notification&) { posted << name; });
    QWidget* screen = m_fx.window()->screen();
    // The back button is taken from the navigation item, while the others are found by their
    // object names.
    QWidget* target = button == u"backButton"_s ? result->leftBarButtonItem() : AutomationWidgets::findByName(screen, button);
    QVERIFY(target);
    const auto point = AutomationWidgets::tapPoint(target, screen);
    QVERIFY(point);
    QCOMPARE(AutomationWidgets::tapAt(screen, *point), QString());
    QCOMPARE(posted, QStringList{notification});
}

void TestPayResult::payAgainReturnsToTheEntry()
{
    showResult();
    NotificationCenter::defaultCenter().postNotification(PayCommon::kPayAgain);
    QTRY_VERIFY(!m_shake->presentedViewController());
    QCOMPARE(m_fx.nav()->topViewController(), m_shake.data());
}

QTEST_MAIN(TestPayResult)
#include "tst_payresult.moc"
