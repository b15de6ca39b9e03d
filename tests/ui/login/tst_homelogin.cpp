// The home screen's pay and records buttons through the login: who is
// pushed, when "AppLoginSuccess" is listened to, and where it leads.

#include "loginfixture.h"

#include "screens/login/loginviewcontroller.h"
#include "screens/login/otp/otpbindcontroller.h"
#include "screens/shell/homedestinations.h"
#include "screens/shell/homeviewcontroller.h"
#include "screens/shell/launchhooks.h"

using namespace Qt::StringLiterals;

namespace {
// The home screen with its login flags reachable.
class Home : public HomeViewController
{
public:
    // The two flags are reached from inside the class, so a test can start from "after logout" or
    // "after expiry" without playing through either.
    void setAfterLogout(bool v) { m_bIsLoginSuccessAfterLogout = v; }
    void setAfterTimeOut(bool v) { m_bIsLoginSuccessAfterTimeOut = v; }
    bool afterLogout() const { return m_bIsLoginSuccessAfterLogout; }
    bool afterTimeOut() const { return m_bIsLoginSuccessAfterTimeOut; }
};
} // namespace

class TestHomeLogin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { LoginFixture::initTestCase(); }
    // Called before each test, in contrast to initTestCase(), which runs once.
    void init();
    void cleanup();

    void payWhileLoggedOutPushesTheLogin();
    void payWhileLoggedInPushesThePaymentEntry();
    void loginStartedByPayGoesOnToThePaymentEntry();
    void bindingScreenClosesWithTheLogin();
    void loginAfterLogoutOrExpiryEndsAtHome_data();
    void loginAfterLogoutOrExpiryEndsAtHome();
    void recordsWhilePendingStopsListening();
    void registeredScreensTakeOver();

private:
    // Stands in for a finished login by posting its notification, so no exchange with the server
    // is needed. The tests check the stack right after it, which relies on observers being called
    // before the post returns.
    void succeed() { NotificationCenter::defaultCenter().postNotification(u"AppLoginSuccess"_s); }
    QStringList stack() const;
    bool logoutShown() const;

    LoginFixture m_f;
    // Made anew by init() and valid only until cleanup() takes the window down.
    Home* m_home = nullptr;
};

void TestHomeLogin::init()
{
    QVERIFY(m_f.setUp());
    // setUp() resets the login's hooks but not these two sets, which belong to the home screen.
    LaunchHooks::reset();
    HomeDestinations::reset();
    // Stored after setUp() has switched to the new profile and before the home screen is built, so
    // that the terms do not come up in front of it.
    Profile::current().setPreference(HomeViewController::hideProtocolViewKey(), true);
    m_home = new Home;
    m_f.setRoot(m_home);
}

void TestHomeLogin::cleanup()
{
    // The factories of a test may refer to its local variables, so they are removed before
    // anything else is taken down.
    HomeDestinations::reset();
    m_f.tearDown();
}

// Object names from the bottom of the stack to the top, so the home screen comes first.
QStringList TestHomeLogin::stack() const
{
    QStringList names;
    for (UIViewController* c : m_f.nav()->viewControllers())
        names << c->objectName();
    return names;
}

bool TestHomeLogin::logoutShown() const
{
    QWidget* button = m_home->view()->findChild<QWidget*>(u"m_pLogoutButton"_s);
    // isHidden() tells whether the button itself was hidden. isVisible() would also be false while
    // another screen covers the home screen, as the payment entry does in one of the tests.
    return button && !button->isHidden();
}

void TestHomeLogin::payWhileLoggedOutPushesTheLogin()
{
    QVERIFY(!m_home->isWaitingForLogin());
    m_home->payButtonEvents();
    QCOMPARE(stack(), (QStringList{u"HomeViewController"_s, u"LoginViewController"_s}));
    QVERIFY(m_home->isWaitingForLogin());
    // Pressing again does not listen twice.
    m_f.nav()->popViewControllerAnimated(false);
    // The login was popped without success, so the home screen is still listening when pay is
    // pressed again. Two observers would push the payment entry twice and give a stack of three.
    m_home->payButtonEvents();
    succeed();
    // Leaves time for a second push, in case one came late.
    QTest::qWait(50);
    QCOMPARE(stack(), (QStringList{u"HomeViewController"_s, u"PayShakeViewController"_s}));
}

void TestHomeLogin::payWhileLoggedInPushesThePaymentEntry()
{
    // The login state is set directly, so pay goes straight on and has no reason to listen.
    GlobalDataManager::sharedDataManager().setIsLoginSuccess(true);
    m_home->payButtonEvents();
    QCOMPARE(stack(), (QStringList{u"HomeViewController"_s, u"PayShakeViewController"_s}));
    QVERIFY(!m_home->isWaitingForLogin());
}

void TestHomeLogin::loginStartedByPayGoesOnToThePaymentEntry()
{
    m_home->payButtonEvents();
    // Hidden before the login, so the check further down shows a change.
    QVERIFY(!logoutShown());
    succeed();
    // Back home without animation, then the payment entry.
    QCOMPARE(stack(), (QStringList{u"HomeViewController"_s, u"PayShakeViewController"_s}));
    // The home screen sets the global login state when the notification arrives, as nothing else
    // in this test does.
    QVERIFY(GlobalDataManager::sharedDataManager().isLoginSuccess());
    QVERIFY(logoutShown());
    QVERIFY(!m_home->isWaitingForLogin());
    // A later success from elsewhere does not reach the home screen.
    m_f.nav()->popToViewController(m_home, false);
    succeed();
    QCOMPARE(stack(), QStringList{u"HomeViewController"_s});
}

// Success must clear everything above the home screen and not just the topmost one: from home,
// login and binding screen to home and payment entry.
void TestHomeLogin::bindingScreenClosesWithTheLogin()
{
    m_home->payButtonEvents();
    m_f.nav()->pushViewController(new OtpBindController, false);
    // The size is checked first, so the result below cannot come from a binding screen that was
    // never pushed.
    QCOMPARE(stack().size(), 3);
    succeed();
    QCOMPARE(stack(), (QStringList{u"HomeViewController"_s, u"PayShakeViewController"_s}));
}

void TestHomeLogin::loginAfterLogoutOrExpiryEndsAtHome_data()
{
    QTest::addColumn<bool>("timeOut");
    QTest::addColumn<bool>("logout");
    QTest::newRow("after expiry") << true << false;
    QTest::newRow("after logout") << false << true;
    // With both flags set, one login uses up only the expiry flag.
    QTest::newRow("both: expiry first") << true << true;
}

void TestHomeLogin::loginAfterLogoutOrExpiryEndsAtHome()
{
    QFETCH(bool, timeOut);
    QFETCH(bool, logout);
    m_home->setAfterTimeOut(timeOut);
    m_home->setAfterLogout(logout);
    // Opens the login directly and not through the pay button, with the flags already in place.
    m_home->pushLoginViewController(false);
    succeed();
    // The way back may be animated here, so the stack is read only when it has settled.
    QVERIFY(QTest::qWaitFor([this] { return !m_f.nav()->isAnimating(); }, 3000));
    QCOMPARE(stack(), QStringList{u"HomeViewController"_s});
    // One flag a login.
    QCOMPARE(m_home->afterTimeOut(), false);
    // The logout flag survives only if expiry was set too: true and true leaves true, while logout
    // alone is used up and leaves false.
    QCOMPARE(m_home->afterLogout(), timeOut && logout);
    QVERIFY(GlobalDataManager::sharedDataManager().isLoginSuccess());
}

// Choosing the records gives up the payment that was waiting for a login. A success that arrives
// later must not push the payment entry over them.
void TestHomeLogin::recordsWhilePendingStopsListening()
{
    m_home->payButtonEvents();
    m_f.nav()->popToViewController(m_home, false);
    m_home->recordButtonEvents();
    QVERIFY(!m_home->isWaitingForLogin());
    QCOMPARE(stack(), (QStringList{u"HomeViewController"_s, u"RecordViewController"_s}));
    succeed();
    QCOMPARE(stack(), (QStringList{u"HomeViewController"_s, u"RecordViewController"_s}));
}

// A registered factory replaces the built-in screen. The records factory is told whether the user
// is logged in, and the payment factory receives the home screen itself.
void TestHomeLogin::registeredScreensTakeOver()
{
    HomeViewController* madeFor = nullptr;
    HomeDestinations::setPayEntryFactory([&madeFor](HomeViewController& home) {
        madeFor = &home;
        auto* screen = new UIViewController;
        screen->setObjectName(u"RealPayEntry"_s);
        return screen;
    });
    QList<bool> recordFlags;
    HomeDestinations::setRecordsFactory([&recordFlags](bool isLogin) {
        recordFlags << isLogin;
        auto* screen = new UIViewController;
        screen->setObjectName(u"RealRecords"_s);
        return screen;
    });
    // The records open without a login as well, and the factory then gets false.
    m_home->recordButtonEvents();
    GlobalDataManager::sharedDataManager().setIsLoginSuccess(true);
    m_home->recordButtonEvents();
    m_home->payButtonEvents();
    QCOMPARE(stack(), (QStringList{u"HomeViewController"_s, u"RealRecords"_s, u"RealRecords"_s, u"RealPayEntry"_s}));
    QCOMPARE(recordFlags, (QList<bool>{false, true}));
    // The reference handed to the factory must be this home screen and not a copy.
    QCOMPARE(madeFor, m_home);
}

QTEST_MAIN(TestHomeLogin)
#include "tst_homelogin.moc"
