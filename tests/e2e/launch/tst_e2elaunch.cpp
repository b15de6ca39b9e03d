// The launch checks of the real tumopay against the real sandbox bank, each
// branch switched on the way a tester does: by editing the bank's launch
// configuration file and starting the phone again.

#include "fixtures/e2e/phoneprocess.h"
#include "fixtures/e2e/sandboxprocess.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Starts real phone processes against one sandbox bank and follows their screens through the
// widgets they report. Before each test the bank gets its default launch configuration back and
// the phone an empty profile. A test that needs another branch sets a changed configuration first
// and launches afterwards. Launches within one test share the profile, so a choice made in the
// first is remembered in the second, while the next test knows nothing of it.
class TestE2ELaunch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void maintenanceShowsTheNoticeThenEndsTheApplication();
    void silencedUpgradeOfferComesBackWithANewerVersion();
    void termsAtTheFirstLaunchOnly();

private:
    // The sandbox's own launch configuration with replacements applied.
    QByteArray configWith(const QList<QPair<QByteArray, QByteArray>>& replacements) const;
    bool launchPhone();
    bool containsText(const QString& part);

    SandboxProcess m_bank;
    QByteArray m_defaultConfig;
    std::unique_ptr<QTemporaryDir> m_dir;
    PhoneProcess m_phone;
};

void TestE2ELaunch::initTestCase()
{
    QString error;
    QVERIFY2(m_bank.start(&error), qPrintable(error));
    m_defaultConfig = m_bank.appConfig();
    // The maintenance test replaces exactly this text, so a default that lacks it is caught here.
    QVERIFY(m_defaultConfig.contains("<SysMaintenance>false</SysMaintenance>"));
}

void TestE2ELaunch::init()
{
    QVERIFY(m_bank.setAppConfig(m_defaultConfig));
    // The assignment also deletes the previous test's directory, whose phone cleanup() has already
    // stopped.
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestE2ELaunch::cleanup()
{
    // Runs after a failed test too, where a QVERIFY has returned before the test's own stop().
    m_phone.stop();
}

QByteArray TestE2ELaunch::configWith(const QList<QPair<QByteArray, QByteArray>>& replacements) const
{
    // Starting from the default each time keeps replacements from piling up: the offer of 1.4
    // still finds 1.23 to replace, although 1.3 was set before.
    QByteArray xml = m_defaultConfig;
    for (const auto& [from, to] : replacements) {
        // A missing text is only reported; replace() then changes nothing and the default value
        // stays in force.
        if (!xml.contains(from))
            qWarning() << "the sandbox's configuration has no" << from;
        xml.replace(from, to);
    }
    return xml;
}

bool TestE2ELaunch::launchPhone()
{
    return m_phone.start(m_dir->filePath(u"phone"_s), m_bank.clientJson());
}

bool TestE2ELaunch::containsText(const QString& part)
{
    // Each poll fetches the widget tree again, so a text that appears within the 10 seconds is
    // found.
    return QTest::qWaitFor([&] {
        for (const QJsonValue& v : m_phone.cmd(u"tree"_s).value(u"widgets"_s).toArray())
            if (v.toObject().value(u"text"_s).toString().contains(part))
                return true;
        return false;
    }, 10000);
}

void TestE2ELaunch::maintenanceShowsTheNoticeThenEndsTheApplication()
{
    QVERIFY(m_bank.setAppConfig(configWith({{"<SysMaintenance>false</SysMaintenance>", "<SysMaintenance>true</SysMaintenance>"},
                                            {"<isActive>NO</isActive>", "<isActive>YES</isActive>"}})));
    // Written into the profile before the start, so that the licence agreement does not come up in
    // this test.
    PhoneProcess::acceptTerms(m_dir->filePath(u"phone"_s));
    QVERIFY(launchPhone());
    QVERIFY(m_phone.waitFor(u"text"_s, u"公告"_s));
    QVERIFY(containsText(u"沙箱银行仅用于测试"_s));
    QVERIFY(m_phone.tap(u"name"_s, u"hintButton"_s));
    QVERIFY(containsText(u"我行目前正在对创新网银进行系统维护"_s));
    QVERIFY(m_phone.tap(u"name"_s, u"alertButton0"_s));
    // The phone must end by itself with exit code 0; stop() has not been called yet.
    QCOMPARE(m_phone.waitForExit(15000), 0);
}

void TestE2ELaunch::silencedUpgradeOfferComesBackWithANewerVersion()
{
    const auto offer = [this](const QByteArray& latest) {
        return configWith({{"<IOS_latestVersion>1.23</IOS_latestVersion>", "<IOS_latestVersion>" + latest + "</IOS_latestVersion>"},
                           {"<updateState>2</updateState>", "<updateState>0</updateState>"}});
    };
    PhoneProcess::acceptTerms(m_dir->filePath(u"phone"_s));
    QVERIFY(m_bank.setAppConfig(offer("1.3")));
    QVERIFY(launchPhone());
    QVERIFY(m_phone.waitFor(u"text"_s, u"升级提示"_s));
    QVERIFY(m_phone.tap(u"text"_s, u"不再提示"_s));
    QVERIFY(m_phone.waitGone(u"name"_s, u"ZQShakeLoadingView"_s));
    m_phone.stop();

    // Same profile and same offered version as before, so only the remembered choice can keep the
    // offer away.
    QVERIFY(launchPhone());
    QVERIFY(m_phone.waitGone(u"name"_s, u"ZQShakeLoadingView"_s));
    QVERIFY(m_phone.waitFor(u"text"_s, u"付款"_s));
    // One second is enough because the loading view has gone and the home screen shows. Asked
    // earlier, the check could pass before the offer had its chance.
    QVERIFY(!m_phone.waitFor(u"text"_s, u"升级提示"_s, 1000));
    m_phone.stop();

    QVERIFY(m_bank.setAppConfig(offer("1.4")));
    QVERIFY(launchPhone());
    QVERIFY(m_phone.waitFor(u"text"_s, u"升级提示"_s));
}

void TestE2ELaunch::termsAtTheFirstLaunchOnly()
{
    // The terms are not accepted beforehand here: the empty profile is what makes this a first
    // launch.
    QVERIFY(launchPhone());
    QVERIFY(m_phone.waitFor(u"text"_s, u"用户许可协议"_s));
    QVERIFY(m_phone.waitGone(u"name"_s, u"ZQShakeLoadingView"_s));
    QVERIFY(containsText(u"摇一摇转账服务用户许可协议"_s));
    QVERIFY(m_phone.tap(u"text"_s, u"同意"_s));
    QVERIFY(m_phone.waitFor(u"text"_s, u"立即体验"_s));
    QVERIFY(m_phone.tap(u"text"_s, u"立即体验"_s));
    QVERIFY(m_phone.waitGone(u"text"_s, u"立即体验"_s));
    QVERIFY(m_phone.waitFor(u"text"_s, u"付款"_s));
    m_phone.stop();

    QVERIFY(launchPhone());
    QVERIFY(m_phone.waitGone(u"name"_s, u"ZQShakeLoadingView"_s));
    QVERIFY(m_phone.waitFor(u"text"_s, u"付款"_s));
    QVERIFY(!m_phone.waitFor(u"text"_s, u"用户许可协议"_s, 1000));
}

QTEST_MAIN(TestE2ELaunch)
#include "tst_e2elaunch.moc"
