// The home screen's records button, logout with its confirmation, the
// local logout, the session expiry, the way from a payment result to the
// records, and where each login returns to.

#include "recordsfixture.h"

#include "screens/login/loginviewcontroller.h"
#include "screens/shell/homeviewcontroller.h"
#include "screens/shell/launchhooks.h"
#include "widgets/zqalertview.h"

using namespace Qt::StringLiterals;

namespace {
// Gives the tests read access to the two flags that remember why a login is awaited. It overrides
// nothing, so the behaviour under test stays that of HomeViewController.
class Home : public HomeViewController
{
public:
    bool afterLogout() const { return m_bIsLoginSuccessAfterLogout; }
    bool afterTimeOut() const { return m_bIsLoginSuccessAfterTimeOut; }
};
} // namespace

// Tests act through the home screen's button handlers and through notifications, then read the
// result as the names on the navigation stack. A login comes in two forms: logIn() writes the
// logged-in state directly, while posting AppLoginSuccess stands for a finished login screen and
// sets off the return path that many of these tests are about.
class TestHomeRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { LoginFixture::initTestCase(); }
    void init();
    void cleanup() { m_f.tearDown(); }

    void logoutConfirmation_data();
    void logoutConfirmation();
    void logoutAnswers_data();
    void logoutAnswers();
    void logoutDropsEarlierRequests();
    void expiryClosesEverythingAndLogsOut();
    void expiryFromTheRecordsScreen();
    void loginFlags_data();
    void loginFlags();
    void recordsWhileAPayLoginIsPending();
    void resultLeadsToTheRecords_data();
    void resultLeadsToTheRecords();

private:
    QStringList stack() const;
    bool logoutShown() const;
    void logIn();
    // The confirmation's button of index, pressed.
    void confirmLogout(int index);

    RecordsFixture m_f;
    // Replaced in init() for each test, so a pointer to it must not be kept from one test to the
    // next.
    Home* m_home = nullptr;
};

void TestHomeRecords::init()
{
    QVERIFY(m_f.setUp());
    LaunchHooks::reset();
    Profile::current().setPreference(HomeViewController::hideProtocolViewKey(), true);
    m_home = new Home;
    m_f.setRoot(m_home);
    // Three records in all at ten a page: page 1 holds qBound(0, 3 - 0, 10) = 3 rows, page 2 would
    // hold qBound(0, 3 - 10, 10) = 0. This takes the place of the empty reply that the fixture's
    // setUp() registered.
    m_f.servePages(10, 3);
}

QStringList TestHomeRecords::stack() const
{
    QStringList names;
    // The root comes first and the screen on top last, so the expected lists read from the home
    // screen upwards.
    for (UIViewController* c : m_f.nav()->viewControllers())
        names << c->objectName();
    return names;
}

bool TestHomeRecords::logoutShown() const
{
    QWidget* button = m_home->view()->findChild<QWidget*>(u"m_pLogoutButton"_s);
    // isHidden() is asked instead of isVisible() because the home screen is often covered by a
    // pushed one; a button there is not visible, yet not hidden either. A button that is not found
    // counts as not shown.
    return button && !button->isHidden();
}

void TestHomeRecords::logIn()
{
    // Sets the flag, the user data and the button without posting AppLoginSuccess, so no pending
    // login is completed and no screen is pushed.
    GlobalDataManager& store = GlobalDataManager::sharedDataManager();
    store.setIsLoginSuccess(true);
    store.dataDic().insert(kGlobalDataManager_UserInfo, QVariant::fromValue(LoginFixture::envelope("<username>张三</username>")));
    m_home->isShowLogoutButton(true);
}

void TestHomeRecords::confirmLogout(int index)
{
    m_home->logoutButtonEvents();
    ZQAlertView* alert = nullptr;
    // An alert that is already closing can still be a child of the screen, so those are skipped
    // and the last one still open is taken.
    for (ZQAlertView* a : m_f.window()->screen()->findChildren<ZQAlertView*>())
        if (!a->isDismissing())
            alert = a;
    QVERIFY(alert);
    QCOMPARE(alert->titleString(), u"温馨提示"_s);
    QCOMPARE(alert->myMessage(), u"您确定要退出登录吗？"_s);
    QCOMPARE(alert->tag(), 100);
    QCOMPARE(alert->button(0)->text(), u"取消"_s);
    QCOMPARE(alert->button(1)->text(), u"确定"_s);
    // The index is the button's position checked above: 0 cancels and 1 confirms.
    QTest::mouseClick(alert->button(index), Qt::LeftButton);
}

void TestHomeRecords::logoutConfirmation_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("取消") << 0;
    QTest::newRow("确定") << 1;
}

void TestHomeRecords::logoutConfirmation()
{
    QFETCH(int, button);
    logIn();
    confirmLogout(button);
    if (button == 0) {
        // Cancelling must send nothing, and the pause gives a wrongly sent logout time to reach
        // the server before it is counted.
        QTest::qWait(100);
        QCOMPARE(m_f.count(u"logout"_s), 0);
        QVERIFY(!m_home->afterLogout());
        QVERIFY(logoutShown());
        QCOMPARE(stack(), QStringList{u"HomeViewController"_s});
        return;
    }
    // Read before the test waits for the bank: the flag comes with the confirmation, not with the
    // answer.
    QVERIFY(m_home->afterLogout());
    // No overlay while it goes.
    QVERIFY(LoginFixture::messages(m_f.window()->screen()).isEmpty());
    QVERIFY(m_f.waitForRequests(u"logout"_s, 1));
    // The whole body is compared, so any further field in the logout request fails here.
    QCOMPARE(m_f.bodies(u"logout"_s).first(), u"&channelType=8"_s);
    QVERIFY(LoginFixture::waitIdle());
    QVERIFY(!logoutShown());
    // The login screen is pushed over the home screen, which stays at the bottom and waits for the
    // login to finish.
    QCOMPARE(stack(), (QStringList{u"HomeViewController"_s, u"LoginViewController"_s}));
    QVERIFY(m_home->isWaitingForLogin());
}

void TestHomeRecords::logoutAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<bool>("loggedOut");
    QTest::addColumn<QStringList>("alerts");
    QTest::newRow("accepted") << QByteArray() << QByteArray("000") << true << QStringList();
    // The empty code marks a raw answer. This one breaks off inside errCode, and an answer that
    // cannot be read still logs the customer out without an alert.
    QTest::newRow("unreadable") << QByteArray("<Data><errCode>") << QByteArray() << true << QStringList();
    // A readable refusal is the one case here that keeps the login: the alert shows, and the flag,
    // the user data and the button stay.
    QTest::newRow("refused") << QByteArray() << QByteArray("030") << false << QStringList{u"msg 030"_s};
}

void TestHomeRecords::logoutAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, code);
    QFETCH(bool, loggedOut);
    QFETCH(QStringList, alerts);
    logIn();
    GlobalDataManager& store = GlobalDataManager::sharedDataManager();
    // route() sends the bytes as they are, which a broken document needs; reply() takes a result
    // code for a well-formed answer.
    if (code.isEmpty())
        m_f.route(u"logout"_s, FixtureServer::Reply::make(200, answer, "text/xml"));
    else
        m_f.reply(u"logout"_s, answer, code);
    confirmLogout(1);
    QVERIFY(m_f.waitForRequests(u"logout"_s, 1));
    QVERIFY(LoginFixture::waitIdle());
    QCOMPARE(m_f.alerts(), alerts);
    QCOMPARE(store.isLoginSuccess(), !loggedOut);
    QCOMPARE(logoutShown(), !loggedOut);
    // The login data go with the login; the bank's time and the receipts stay.
    QCOMPARE(store.dataDic().contains(kGlobalDataManager_UserInfo), !loggedOut);
    QVERIFY(store.dataDic().contains(kGlobalDataManager_SystemTime));
    // Two are the home and the login screen; after a refusal the home screen is alone.
    QCOMPARE(stack().size(), loggedOut ? 2 : 1);
}

void TestHomeRecords::logoutDropsEarlierRequests()
{
    logIn();
    FixtureServer::Reply never = FixtureServer::Reply::xml(QByteArray());
    // The receive query stays open for good, so the waitIdle() after the logout can succeed only
    // if the logout dropped that request.
    never.neverAnswer = true;
    m_f.route(u"qryReceiveAccount"_s, never);
    // The fixture has reset the payee data, so no account is known and the button has to ask the
    // server.
    m_home->receiptButtonEvents();
    QVERIFY(m_f.waitForRequests(u"qryReceiveAccount"_s, 1));
    confirmLogout(1);
    QVERIFY(LoginFixture::waitIdle());
    QCOMPARE(stack(), (QStringList{u"HomeViewController"_s, u"LoginViewController"_s}));
    // The receive overlay went with the answers.
    QVERIFY(LoginFixture::messages(m_f.window()->screen()).isEmpty());
}

void TestHomeRecords::expiryClosesEverythingAndLogsOut()
{
    logIn();
    // Together with the modal stack below this gives the expiry two things to clear: a pushed
    // screen and one presented over it.
    m_home->recordButtonEvents();
    auto* modal = new UIViewController;
    m_f.nav()->topViewController()->presentViewController(new UINavigationController(modal), false);
    QPointer<UIViewController> shown = modal;
    NotificationCenter::defaultCenter().postNotification(u"NetWork_Pass_Session_Notice"_s);
    QVERIFY(m_home->afterTimeOut());
    // The modal controller may be deleted later from the event loop, so the guarded pointer is
    // polled until it turns null.
    QTRY_VERIFY(!shown);
    QCOMPARE(stack(), (QStringList{u"HomeViewController"_s, u"LoginViewController"_s}));
    QVERIFY(!logoutShown());
    QVERIFY(!GlobalDataManager::sharedDataManager().isLoginSuccess());
    QVERIFY(!GlobalDataManager::sharedDataManager().dataDic().contains(kGlobalDataManager_UserInfo));
    QVERIFY(m_home->isWaitingForLogin());
    // The next login returns home and pushes nothing.
    NotificationCenter::defaultCenter().postNotification(u"AppLoginSuccess"_s);
    QTRY_COMPARE(stack(), QStringList{u"HomeViewController"_s});
    // The login used up the expiry's flag; left set, it would also affect where the next login
    // leads.
    QVERIFY(!m_home->afterTimeOut());
    QVERIFY(logoutShown());
}

void TestHomeRecords::expiryFromTheRecordsScreen()
{
    logIn();
    // Replaces the pages served since init(). The code 400 is the answer that ends the session on
    // this screen.
    m_f.reply(u"qryPaymentHistory"_s, QByteArray(), "400");
    m_home->recordButtonEvents();
    QCOMPARE(stack(), (QStringList{u"HomeViewController"_s, u"RecordViewController"_s}));
    QVERIFY(m_f.waitForRequests(u"qryPaymentHistory"_s, 1));
    QVERIFY(LoginFixture::waitIdle());
    QCOMPARE(m_f.alerts(), QStringList{u"msg 400"_s});
    // Once the customer has read it.
    QCOMPARE(stack().size(), 2);
    // Pressing the alert's button is what starts the expiry; until then the records screen stays
    // in place, as the stack size above shows.
    QTest::mouseClick(m_f.window()->screen()->findChild<ZQAlertView*>()->button(0), Qt::LeftButton);
    QTRY_COMPARE(stack(), (QStringList{u"HomeViewController"_s, u"LoginViewController"_s}));
    NotificationCenter::defaultCenter().postNotification(u"AppLoginSuccess"_s);
    QTRY_COMPARE(stack(), QStringList{u"HomeViewController"_s});
}

void TestHomeRecords::loginFlags_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("pay") << u"pay"_s << QStringList{u"HomeViewController"_s, u"PayShakeViewController"_s};
    QTest::newRow("expiry") << u"expiry"_s << QStringList{u"HomeViewController"_s};
    QTest::newRow("logout") << u"logout"_s << QStringList{u"HomeViewController"_s};
    // One flag a login: the expiry's login clears its own, the logout's stays
    // for the next login.
    QTest::newRow("logout, then expiry") << u"logout expiry"_s << QStringList{u"HomeViewController"_s};
}

void TestHomeRecords::loginFlags()
{
    QFETCH(QString, start);
    QFETCH(QStringList, after);
    const QStringList steps = start.split(u' ');
    for (const QString& step : steps) {
        if (step == u"pay"_s) {
            m_home->payButtonEvents();
        } else if (step == u"expiry"_s) {
            // Posted without logging in first: the expiry leads to the login screen from a
            // logged-out state too.
            NotificationCenter::defaultCenter().postNotification(u"NetWork_Pass_Session_Notice"_s);
        } else {
            logIn();
            confirmLogout(1);
            // The logout has to be finished before a following step, or its answer could arrive in
            // the middle of the expiry.
            QVERIFY(m_f.waitForRequests(u"logout"_s, 1));
            QVERIFY(LoginFixture::waitIdle());
        }
    }
    QCOMPARE(m_f.nav()->topViewController()->objectName(), u"LoginViewController"_s);
    NotificationCenter::defaultCenter().postNotification(u"AppLoginSuccess"_s);
    QTRY_COMPARE(stack(), after);
    // No step leaves this flag set, so it must have been set while AppLoginSuccess was handled.
    QVERIFY(GlobalDataManager::sharedDataManager().isLoginSuccess());
    QVERIFY(!m_home->afterTimeOut());
    // True for the two-step row alone. After "logout" the size is 1 and the login has cleared the
    // flag; after "logout expiry" it is 2, the login cleared the expiry's flag and the logout's is
    // still set.
    QCOMPARE(m_home->afterLogout(), steps.size() > 1);
    QVERIFY(!m_home->isWaitingForLogin());
}

void TestHomeRecords::recordsWhileAPayLoginIsPending()
{
    m_home->payButtonEvents();
    QVERIFY(m_home->isWaitingForLogin());
    // Goes back from the login screen without logging in, which leaves the payment's wait pending.
    m_f.nav()->popToRootViewControllerAnimated(false);
    m_home->recordButtonEvents();
    // Opening the records must end that wait, or the login made from the records screen would also
    // push the payment entry.
    QVERIFY(!m_home->isWaitingForLogin());
    auto* records = qobject_cast<RecordViewController*>(m_f.nav()->topViewController());
    QVERIFY(records);
    // Nobody is logged in, so the screen opens with the receipts, which need no login.
    QCOMPARE(records->recordView()->currentStatus(), int(RecordView::ReceiptRecords));
    // The records screen's own login brings it back in payment mode, and
    // the payment entry is not pushed.
    QTest::mouseClick(records->recordView()->payButton(), Qt::LeftButton);
    NotificationCenter::defaultCenter().postNotification(u"AppLoginSuccess"_s);
    QTRY_COMPARE(stack(), (QStringList{u"HomeViewController"_s, u"RecordViewController"_s}));
    QVERIFY(m_f.waitForRequests(u"qryPaymentHistory"_s, 1));
    QCOMPARE(records->recordView()->currentStatus(), int(RecordView::PaymentRecords));
    // It shows the home screen's logout button.
    QVERIFY(logoutShown());
}

void TestHomeRecords::resultLeadsToTheRecords_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::newRow("logged in") << true;
    QTest::newRow("logged out") << false;
}

void TestHomeRecords::resultLeadsToTheRecords()
{
    QFETCH(bool, loggedIn);
    if (loggedIn)
        logIn();
    // A payment flow: a pushed screen presenting its own stack.
    auto* entry = new UIViewController;
    // A plain controller stands in for the payment screen; the name lets stack() show it if it
    // were wrongly left behind.
    entry->setObjectName(u"PayShakeViewController"_s);
    m_f.nav()->pushViewController(entry, false);
    auto* result = new UIViewController;
    entry->presentViewController(new UINavigationController(result), false);
    QPointer<UIViewController> shown = result;
    NotificationCenter::defaultCenter().postNotification(u"kGoToRecordView"_s);
    // The presented result has to be gone before the stack is read; the entry that presented it
    // must be removed as well, leaving the records directly over the home screen.
    QTRY_VERIFY(!shown);
    QCOMPARE(stack(), (QStringList{u"HomeViewController"_s, u"RecordViewController"_s}));
    auto* records = qobject_cast<RecordViewController*>(m_f.nav()->topViewController());
    // The same notification leads to the payments with a login and to the receipts without one.
    QCOMPARE(records->recordView()->currentStatus(),
             int(loggedIn ? RecordView::PaymentRecords : RecordView::ReceiptRecords));
    if (loggedIn) {
        QVERIFY(m_f.waitForRequests(u"qryPaymentHistory"_s, 1));
        QVERIFY(LoginFixture::waitIdle());
        // All three records served since init() fit on the first page, so a single request fills
        // the list.
        QCOMPARE(records->recordView()->recordCount(), 3);
    }
}

QTEST_MAIN(TestHomeRecords)
#include "tst_homerecords.moc"
