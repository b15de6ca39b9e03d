// The launch checks over a launched application: server time, then the
// launch configuration, and what each configuration brings up.

#include "launchfixture.h"

#include "core/store/systemdate.h"
#include "platform/ui/uibutton.h"
#include "widgets/zqactivityindicator.h"

#include <QLabel>

using namespace Qt::StringLiterals;

class TestLaunchChecks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(m_f.setUp()); }
    void cleanup() { m_f.tearDown(); }

    void pictureAndSpinnerUntilTheBankAnswers();
    void configurationDecidesTheLaunch_data();
    void configurationDecidesTheLaunch();
    void passedChecksFillTheStore();
    void failedTimeQueryGoesOnWithTheDeviceClock();
    void retrySendsOnlyTheConfiguration();
    void exitAndMaintenanceEndTheApplication_data();
    void exitAndMaintenanceEndTheApplication();
    void maintenanceNoticeLeadsToTheMessage();
    void offeredUpgradeChoices_data();
    void offeredUpgradeChoices();
    void upgradeOpensTheStoreWithoutAnAddress();
    void silencedOfferComesBackWithANewerVersion();

private:
    LaunchFixture m_f;
};

void TestLaunchChecks::pictureAndSpinnerUntilTheBankAnswers()
{
    FixtureServer::Reply late = FixtureServer::Reply::xml(LaunchFixture::config());
    late.neverAnswer = true;
    m_f.server()->route("/config/app_config", late);
    m_f.acceptTerms();
    QVERIFY(m_f.launch());
    ZQShakeLoadingView* view = m_f.loadingView();
    QVERIFY(view);
    QCOMPARE(view->geometry(), m_f.screen()->rect());
    QVERIFY(view->spinner()->isAnimating());
    QCOMPARE(view->spinner()->size(), QSize(20, 20));
    QCOMPARE(view->spinner()->geometry().center(), view->rect().center());
    QVERIFY(QTest::qWaitFor([this] { return m_f.count("/config/app_config") == 1; }, 5000));
    QCOMPARE(m_f.count("/qryEbankSysTime"), 1);
    QVERIFY(m_f.loadingView());
    m_f.server()->releaseHeld();
}

void TestLaunchChecks::configurationDecidesTheLaunch_data()
{
    QTest::addColumn<QByteArray>("config");
    // -1: passed, nothing shown; 0: passed with a notice reporting to nobody.
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("buttons");

    const QString maintenance =
        u"尊敬的客户: \n       我行目前正在对创新网银进行系统维护,期间将暂停使用。不便之处,敬请谅解!"_s;
    const QStringList ok{u"确定"_s};
    const QByteArray inPeriod = LaunchFixture::notice("YES", "2026-06-01 00:00:00", "2026-06-01 12:00:00");
    const QByteArray later = LaunchFixture::notice("YES", "2026-06-02 00:00:00", "2026-06-03 00:00:00");
    const QByteArray endedYesterday = LaunchFixture::notice("1", "2026-05-01 00:00:00", "2026-05-31 23:59:59");
    using C = std::map<QByteArray, QByteArray>;

    QTest::newRow("nothing to say") << LaunchFixture::config() << -1 << QString() << QString() << QStringList();
    QTest::newRow("maintenance, notice in its period: the notice first")
        << LaunchFixture::config(C{{"SysMaintenance", "true"}, {"NoticeViewer", inPeriod}}) << 21 << u"公告"_s
        << QString() << ok;
    QTest::newRow("maintenance, notice out of its period: the message at once")
        << LaunchFixture::config(C{{"SysMaintenance", "YES"}, {"NoticeViewer", later}}) << 272 << u"温馨提示"_s
        << maintenance << ok;
    QTest::newRow("maintenance with its own message")
        << LaunchFixture::config(C{{"SysMaintenance", "yes"}, {"SysMaintenanceMsg", "今晚维护"}}) << 272 << u"温馨提示"_s
        << u"今晚维护"_s << ok;
    QTest::newRow("\"True\" is no maintenance")
        << LaunchFixture::config(C{{"SysMaintenance", "True"}}) << -1 << QString() << QString() << QStringList();
    QTest::newRow("a notice that ended yesterday is not shown")
        << LaunchFixture::config(C{{"NoticeViewer", endedYesterday}}) << -1 << QString() << QString() << QStringList();
    QTest::newRow("an active notice in its period at the end")
        << LaunchFixture::config(C{{"NoticeViewer", inPeriod}}) << 0 << u"公告"_s << QString() << ok;
    QTest::newRow("a notice period that cannot be read")
        << LaunchFixture::config(C{{"NoticeViewer", LaunchFixture::notice("YES", "soon", "2099-01-01 00:00:00")}}) << -1
        << QString() << QString() << QStringList();
    QTest::newRow("empty latest version: the retry alert")
        << LaunchFixture::config(C{{"IOS_latestVersion", ""}}) << 273 << u"温馨提示"_s
        << u"网络链接超时，请检查您的网络设置或重试。"_s << QStringList{u"退出"_s, u"重试"_s};
    QTest::newRow("no configuration at all") << QByteArray("<html><body>502</body></html>") << 273 << u"温馨提示"_s
                                             << u"网络链接超时，请检查您的网络设置或重试。"_s
                                             << QStringList{u"退出"_s, u"重试"_s};
    QTest::newRow("an upgrade is offered")
        << LaunchFixture::config(C{{"IOS_latestVersion", "1.3"},
                                   {"IOS_upgradeList", "<Element><version>1.23</version><updateDetails>新版更快</updateDetails>"
                                                       "<updateState>0</updateState></Element>"}})
        << 785 << u"升级提示"_s << u"新版更快"_s << QStringList{u"不再提示"_s, u"下次再说"_s, u"立即升级"_s};
    QTest::newRow("an upgrade is required")
        << LaunchFixture::config(C{{"IOS_latestVersion", "1.3"}, {"IOS_upgradeList", ""}}) << 784 << u"升级提示"_s
        << u"请升级到最新版本"_s << QStringList{u"立即升级"_s};
}

void TestLaunchChecks::configurationDecidesTheLaunch()
{
    QFETCH(QByteArray, config);
    QFETCH(int, tag);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QStringList, buttons);
    m_f.setConfig(config);
    m_f.acceptTerms();
    QVERIFY(m_f.launch());

    if (tag < 0) {
        QVERIFY(m_f.waitForPassed());
        QTest::qWait(100);
        QVERIFY(m_f.alerts().isEmpty());
        return;
    }
    ZQAlertView* alert = m_f.waitForAlert();
    QVERIFY(alert);
    QCOMPARE(m_f.alerts().size(), 1);
    QCOMPARE(alert->tag(), tag);
    if (auto* notice = qobject_cast<ZQHintMessageView*>(alert)) {
        QCOMPARE(notice->findChild<QLabel*>(u"hintTitle"_s)->text(), title);
        QCOMPARE(notice->firstString(), buttons.value(0));
        QVERIFY(notice->isCounting());
        // A notice at the end reports to nobody; during maintenance to the checks.
        QCOMPARE(notice->callBackDelegate() != nullptr, tag != 0);
        QCOMPARE(m_f.loadingView() == nullptr, tag == 0);
        return;
    }
    QCOMPARE(alert->titleString().isEmpty() ? u"温馨提示"_s : alert->titleString(), title);
    QCOMPARE(alert->myMessage(), message);
    QStringList shown;
    for (int i = 0; i < 3; ++i)
        if (UIButton* b = alert->button(i))
            shown << b->title();
    QCOMPARE(shown, buttons);
    // The checks wait behind every alert, without their spinner.
    QVERIFY(m_f.loadingView());
    QVERIFY(!m_f.loadingView()->spinner()->isAnimating());
}

void TestLaunchChecks::passedChecksFillTheStore()
{
    m_f.setConfig(LaunchFixture::config({{"ClientEveryTime", "7"}, {"ClientTimeOut", "33"}}));
    m_f.acceptTerms();
    QVERIFY(m_f.launch());
    QVERIFY(m_f.waitForPassed());
    const GlobalDataManager& store = GlobalDataManager::sharedDataManager();
    QCOMPARE(store.dataDic().value(kGlobalDataManager_SystemTime).toString(),
             QString::number(LaunchFixture::serverNow().toMSecsSinceEpoch()));
    QCOMPARE(store.treeForKey(kGlobalDataManager_AppConfig).stringByKey(u"Application/IOS_latestVersion"_s), u"1.23"_s);
    QCOMPARE(GlobalDataManager::getClientEveryTime(), 7);
    QCOMPARE(GlobalDataManager::getClientTimeOut(), 33);
    QCOMPARE(SystemDate::systemDate(), LaunchFixture::serverNow());
    // The time query carries no device identifier and is signed with its own stamp.
    const QList<FixtureServer::Request> requests = m_f.server()->requests();
    QCOMPARE(requests.first().path, QByteArray("/qryEbankSysTime"));
    QVERIFY(requests.first().body.startsWith("&channelType=8&timeStamp="));
    QVERIFY(!requests.first().body.contains("deviceID"));
    QCOMPARE(requests.at(1).path, QByteArray("/config/app_config"));
    QCOMPARE(requests.at(1).body, QByteArray("&channelType=8"));
}

void TestLaunchChecks::failedTimeQueryGoesOnWithTheDeviceClock()
{
    m_f.server()->route("/qryEbankSysTime", FixtureServer::Reply::html(500, "<html><body>busy</body></html>"));
    m_f.acceptTerms();
    QVERIFY(m_f.launch());
    QVERIFY(m_f.waitForPassed());
    QVERIFY(!GlobalDataManager::sharedDataManager().dataDic().contains(kGlobalDataManager_SystemTime));
    QVERIFY(qAbs(SystemDate::systemDate().secsTo(QDateTime::currentDateTime())) < 60);
    QCOMPARE(m_f.count("/config/app_config"), 1);
}

void TestLaunchChecks::retrySendsOnlyTheConfiguration()
{
    m_f.setConfig(LaunchFixture::config({{"IOS_latestVersion", ""}}));
    m_f.acceptTerms();
    QVERIFY(m_f.launch());
    ZQAlertView* alert = m_f.waitForAlert();
    QVERIFY(alert);
    QCOMPARE(alert->tag(), 273);

    m_f.setConfig(LaunchFixture::config());
    m_f.press(alert, 1);
    QVERIFY(m_f.loadingView()->spinner()->isAnimating());
    QVERIFY(m_f.waitForPassed());
    QCOMPARE(m_f.count("/config/app_config"), 2);
    QCOMPARE(m_f.count("/qryEbankSysTime"), 1);
    QVERIFY(m_f.terminations.isEmpty());
}

void TestLaunchChecks::exitAndMaintenanceEndTheApplication_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<int>("button");
    QTest::newRow("退出 at the refused configuration") << LaunchFixture::config({{"IOS_latestVersion", ""}}) << 0;
    QTest::newRow("确定 at the maintenance message") << LaunchFixture::config({{"SysMaintenance", "TRUE"}}) << 0;
}

void TestLaunchChecks::exitAndMaintenanceEndTheApplication()
{
    QFETCH(QByteArray, config);
    QFETCH(int, button);
    m_f.setConfig(config);
    m_f.acceptTerms();
    QVERIFY(m_f.launch());
    ZQAlertView* alert = m_f.waitForAlert();
    QVERIFY(alert);
    m_f.press(alert, button);
    QCOMPARE(m_f.terminations, QList<int>{0});
}

void TestLaunchChecks::maintenanceNoticeLeadsToTheMessage()
{
    m_f.setConfig(LaunchFixture::config(
        {{"SysMaintenance", "true"},
         {"NoticeViewer", LaunchFixture::notice("YES", "2026-06-01 12:00:00", "2026-06-02 00:00:00")}}));
    m_f.acceptTerms();
    QVERIFY(m_f.launch());
    auto* notice = qobject_cast<ZQHintMessageView*>(m_f.waitForAlert());
    QVERIFY(notice);
    // The countdown closes it as the button would.
    for (int i = 0; i < ZQHintMessageView::kCountdownSeconds; ++i)
        notice->countdownTick();
    QVERIFY(QTest::qWaitFor([this] {
        const QList<ZQAlertView*> up = m_f.alerts();
        return up.size() == 1 && up.first()->tag() == 272;
    }, 3000));
    QVERIFY(m_f.terminations.isEmpty());
    m_f.press(m_f.alerts().first(), 0);
    QCOMPARE(m_f.terminations, QList<int>{0});
}

void TestLaunchChecks::offeredUpgradeChoices_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QStringList>("opened");
    QTest::newRow("不再提示") << 0 << true << u"0"_s << QStringList();
    QTest::newRow("下次再说") << 1 << true << u"1"_s << QStringList();
    QTest::newRow("立即升级: the view stays") << 2 << false << u"1"_s << QStringList{u"http://127.0.0.1:9/config/download"_s};
}

void TestLaunchChecks::offeredUpgradeChoices()
{
    QFETCH(int, button);
    QFETCH(bool, passed);
    QFETCH(QString, flag);
    QFETCH(QStringList, opened);
    m_f.setConfig(LaunchFixture::config({{"IOS_latestVersion", "1.3"},
                                         {"IOS_upgradeList", "<Element><version>1.23</version><updateDetails>新</updateDetails>"
                                                             "<updateState>0</updateState></Element>"}}));
    m_f.acceptTerms();
    QVERIFY(m_f.launch());
    ZQAlertView* alert = m_f.waitForAlert();
    QVERIFY(alert);
    QCOMPARE(alert->tag(), 785);
    m_f.press(alert, button);
    if (passed)
        QVERIFY(m_f.waitForPassed());
    else
        QVERIFY(m_f.loadingView());
    QCOMPARE(Profile::current().preferenceString(ControllerVersionTool::kVersionHintMsgFlag), flag);
    QCOMPARE(m_f.opened, opened);
}

void TestLaunchChecks::upgradeOpensTheStoreWithoutAnAddress()
{
    m_f.setConfig(LaunchFixture::config({{"IOS_latestVersion", "1.3"}, {"IOS_upgradeList", ""}, {"IOS_appUpdataUrl", ""}}));
    m_f.acceptTerms();
    QVERIFY(m_f.launch());
    ZQAlertView* alert = m_f.waitForAlert();
    QVERIFY(alert);
    QCOMPARE(alert->tag(), 784);
    m_f.press(alert, 0);
    QCOMPARE(m_f.opened, QStringList{u"https://store.example/tumopay"_s});
    QTest::qWait(300);
    QVERIFY(m_f.loadingView());
    QVERIFY(m_f.terminations.isEmpty());
}

void TestLaunchChecks::silencedOfferComesBackWithANewerVersion()
{
    const auto offer = [](const QByteArray& latest) {
        return LaunchFixture::config({{"IOS_latestVersion", latest},
                                      {"IOS_upgradeList", "<Element><version>1.23</version><updateDetails>新</updateDetails>"
                                                          "<updateState>0</updateState></Element>"}});
    };
    const auto launchAgain = [this] {
        m_f.tearDownApp();
        QVERIFY(m_f.launch());
    };
    m_f.acceptTerms();
    m_f.setConfig(offer("1.3"));
    QVERIFY(m_f.launch());
    ZQAlertView* alert = m_f.waitForAlert();
    QVERIFY(alert);
    m_f.press(alert, 0);
    QVERIFY(m_f.waitForPassed());

    launchAgain();
    QVERIFY(m_f.waitForPassed());
    QTest::qWait(100);
    QVERIFY(m_f.alerts().isEmpty());

    m_f.setConfig(offer("1.4"));
    launchAgain();
    alert = m_f.waitForAlert();
    QVERIFY(alert);
    QCOMPARE(alert->tag(), 785);
}

QTEST_MAIN(TestLaunchChecks)
#include "tst_launchchecks.moc"
