// The login fixture that later features use, through the client's own
// exchange in the test process, against the real sandbox bank.

#include "core/common/deploymentconfig.h"
#include "core/common/profile.h"
#include "core/net/netcontroller.h"
#include "core/net/networkaccess.h"
#include "core/store/globaldatamanager.h"
#include "fixtures/e2e/sandboxlogin.h"
#include "fixtures/e2e/sandboxprocess.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Sends requests from the test process itself, with no phone process, and receives each answer in
// a small delegate that is polled until it is done. Logins go through the shared fixture, and
// their outcome is read from the global data store and from a request that needs a login.
// Configuration, profile, cookies, controller and store are shared by the whole process, so they
// are set up or reset before each test and data row.
class Answer final : public QObject, public Connection_Parser_Delegate
{
public:
    QString code;
    bool done = false;
    void callBackWithConnectID(int, const Node& data, int) override
    {
        code = data.stringByKey(u"Data/errCode"_s);
        // Set after the code, so whoever sees done also finds the code in place.
        done = true;
    }
};
} // namespace

class TestE2ELoginExchange : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void customerLogsIn_data();
    void customerLogsIn();
    void refusedCustomerSaysWhy();

private:
    QString accountsAnswer();

    std::unique_ptr<SandboxProcess> m_bank;
    std::unique_ptr<QTemporaryDir> m_profile;
};

void TestE2ELoginExchange::initTestCase()
{
    m_bank = std::make_unique<SandboxProcess>();
    QString error;
    QVERIFY2(m_bank->start(&error), qPrintable(error));
    DeploymentConfig config;
    QVERIFY2(config.load(m_bank->clientJson(), &error), qPrintable(error));
    DeploymentConfig::setCurrent(config);
}

void TestE2ELoginExchange::init()
{
    m_profile = std::make_unique<QTemporaryDir>();
    Profile::setCurrentDirectory(m_profile->path());
    // A session left from the row before could let the first accounts request through, where
    // customerLogsIn expects a refusal.
    NetworkAccess::cookieJar().clear();
    NetController::shareNetController().reset();
    GlobalDataManager::sharedDataManager().reset();
}

QString TestE2ELoginExchange::accountsAnswer()
{
    Answer answer;
    NetController::shareNetController().sendRequestWithID(
        1, u"qryPayerAccountList"_s, u"channelType=8&deviceID="_s + GlobalDataManager::getDeviceId(), &answer, false);
    (void)QTest::qWaitFor([&] { return answer.done; }, 20000);
    // After 20 seconds without an answer the code is still empty. It matches neither 400 nor 000,
    // so the caller's comparison fails.
    return answer.code;
}

void TestE2ELoginExchange::customerLogsIn_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("demoDevice");
    QTest::newRow("张三 on his bound device") << u"zhangsan"_s << true;
    QTest::newRow("李四 binds a new device") << u"lisi"_s << false;
}

void TestE2ELoginExchange::customerLogsIn()
{
    QFETCH(QString, user);
    QFETCH(bool, demoDevice);
    // Has to come before the first request, which already carries the device id.
    if (demoDevice)
        Profile::current().setPreference(u"AppDeviceIdKey"_s, SandboxLogin::demoPayerDevice());
    // Logged-in interfaces refuse a stranger.
    QCOMPARE(accountsAnswer(), u"400"_s);
    QCOMPARE(SandboxLogin::throughExchange(user, SandboxLogin::demoPassword()), QString());
    GlobalDataManager& store = GlobalDataManager::sharedDataManager();
    QVERIFY(store.isLoginSuccess());
    // Expected true only where the device was bound before this login; the row with a new device
    // expects false.
    QCOMPARE(store.isBindSuccess(), demoDevice);
    QVERIFY(store.treeForKey(kGlobalDataManager_UserInfo).isMap());
    // The same request that gave 400 above now succeeds, so the login made the difference.
    QCOMPARE(accountsAnswer(), u"000"_s);
}

void TestE2ELoginExchange::refusedCustomerSaysWhy()
{
    const QString why = SandboxLogin::throughExchange(u"zhouba"_s, SandboxLogin::demoPassword());
    QVERIFY2(why.contains(u"isSetTool 0"_s), qPrintable(why));
    QVERIFY(!GlobalDataManager::sharedDataManager().isLoginSuccess());
    // No reset runs between the two refusals; the check above shows that the first left nobody
    // logged in.
    QVERIFY(SandboxLogin::throughExchange(u"zhangsan"_s, u"wrong"_s).contains(u"102"_s));
}

QTEST_MAIN(TestE2ELoginExchange)
#include "tst_e2eloginexchange.moc"
