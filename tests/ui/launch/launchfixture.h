#pragma once

// A launched application over a local server that plays the bank's launch
// interfaces (server time, launch configuration, terms page), with the
// application's termination and outside addresses recorded instead of done.

#include "core/common/deploymentconfig.h"
#include "core/common/notificationcenter.h"
#include "core/common/profile.h"
#include "core/common/urlopener.h"
#include "core/net/netcontroller.h"
#include "core/net/networkaccess.h"
#include "core/store/globaldatamanager.h"
#include "core/tracking/analytics.h"
#include "core/version/controllerversiontool.h"
#include "fixtures/fixtureserver.h"
#include "platform/system/applicationtermination.h"
#include "platform/ui/phonewindow.h"
#include "platform/ui/uibutton.h"
#include "screens/launch/launchchecks.h"
#include "screens/launch/zqhintmessageview.h"
#include "screens/launch/zqshakeloadingview.h"
#include "screens/shell/appdelegate.h"
#include "screens/shell/launchhooks.h"
#include "widgets/zqalertview.h"

#include <QDateTime>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <map>
#include <memory>

class LaunchFixture
{
public:
    // The bank's clock during the launch: noon of 1 June 2026.
    static QDateTime serverNow() { return QDateTime(QDate(2026, 6, 1), QTime(12, 0)); }

    // A launch configuration from the sandbox's default, with the given
    // elements of "Application" replaced (values are XML).
    static QByteArray config(const std::map<QByteArray, QByteArray>& changes = {})
    {
        std::map<QByteArray, QByteArray> e = {
            {"IOS_latestVersion", "1.23"},
            {"SysMaintenance", "false"},
            {"SysMaintenanceMsg", ""},
            {"NoticeViewer", notice("NO", "2024-01-01 00:00:00", "2099-12-31 23:59:59")},
            {"IOS_upgradeList", "<Element><version>1.23</version><updateDetails>建议升级</updateDetails>"
                                "<updateState>2</updateState></Element>"},
            {"IOS_forceHintMsg", "请升级到最新版本"},
            {"IOS_appUpdataUrl", "http://127.0.0.1:9/config/download"},
            {"IOS_ProtocolAddress", "${SERVER}/config/terms"},
            {"ClientEveryTime", "5"},
            {"ClientTimeOut", "120"},
        };
        for (const auto& [key, value] : changes)
            e[key] = value;
        QByteArray xml = "<Application>";
        for (const auto& [key, value] : e) {
            if (value != "<absent>")
                xml += "<" + key + ">" + value + "</" + key + ">";
        }
        return xml + "</Application>";
    }
    static QByteArray notice(const QByteArray& active, const QByteArray& start, const QByteArray& end)
    {
        return "<isActive>" + active + "</isActive><startTime>" + start + "</startTime><endTime>" + end
               + "</endTime><title>系统公告</title><contentList><Element><text>第一段</text></Element></contentList>"
                 "<footerName></footerName><footerDate></footerDate>";
    }

    bool setUp()
    {
        LaunchHooks::reset();
        NotificationCenter::defaultCenter().reset();
        m_profile = std::make_unique<QTemporaryDir>();
        Profile::setCurrentDirectory(m_profile->path());
        m_server = std::make_unique<FixtureServer>();
        if (!m_server->start())
            return false;
        const QByteArray now = QByteArray::number(serverNow().toMSecsSinceEpoch());
        m_server->route("/qryEbankSysTime",
                        FixtureServer::Reply::xml("<Data><errCode>000</errCode><errMsg/><responseBody><sysTime>" + now
                                                  + "</sysTime></responseBody></Data>"));
        setConfig(config());
        m_server->route("/config/terms", FixtureServer::Reply::xml("<data><content>&lt;p&gt;许可协议正文&lt;/p&gt;</content></data>"));

        QJsonObject urls;
        urls.insert(QStringLiteral("ZQ_ENVIRONMENT"), QStringLiteral("test"));
        urls.insert(QStringLiteral("serverAddress"), QJsonObject{{QStringLiteral("test"), m_server->baseUrl()}});
        urls.insert(QStringLiteral("serverInterface"),
                    QJsonObject{{QStringLiteral("qryEbankSysTime"),
                                 QJsonObject{{QStringLiteral("urlString"), QStringLiteral("qryEbankSysTime")}}}});
        urls.insert(QStringLiteral("customInterface"),
                    QJsonObject{{QStringLiteral("app_config"),
                                 QJsonObject{{QStringLiteral("test"), QString(m_server->baseUrl() + QStringLiteral("/config/app_config"))}}}});
        urls.insert(QStringLiteral("requestTimeout"), 10);
        urls.insert(QStringLiteral("dataType"), 0);
        urls.insert(QStringLiteral("Debug"), false);
        DeploymentConfig deployment;
        deployment.urls = urls;
        deployment.signKey = QStringLiteral("launch-test-key-0123456789");
        deployment.appStoreUrl = QStringLiteral("https://store.example/tumopay");
        DeploymentConfig::setCurrent(deployment);

        NetController::shareNetController().reset();
        GlobalDataManager::sharedDataManager().reset();
        ControllerVersionTool::shareVersionTool().reset();
        ControllerVersionTool::setBuildVersion(QStringLiteral("1.2.3"));
        Analytics::setRecording(true);
        Analytics::clearRecorded();
        terminations.clear();
        opened.clear();
        ApplicationTermination::setHandler([this](int status) { terminations << status; });
        UrlOpener::setHandler([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
        installLaunchChecks();
        return true;
    }

    void tearDown()
    {
        NetController::shareNetController().removeAllRequest();
        m_app.reset();
        ApplicationTermination::setHandler({});
        UrlOpener::setHandler({});
        ControllerVersionTool::setBuildVersion(QString());
        LaunchHooks::reset();
        NetworkAccess::manager().clearConnectionCache();
        if (m_server)
            m_server->stop();
        m_server.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // As if the process ended: the next launch keeps only the profile.
    void tearDownApp()
    {
        NetController::shareNetController().removeAllRequest();
        m_app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        NetController::shareNetController().reset();
        GlobalDataManager::sharedDataManager().reset();
        ControllerVersionTool::shareVersionTool().reset();
    }

    void setConfig(const QByteArray& xml)
    {
        QByteArray body = xml;
        body.replace("${SERVER}", m_server->baseUrl().toUtf8());
        m_server->route("/config/app_config", FixtureServer::Reply::xml(body));
    }
    void acceptTerms() { Profile::current().setPreference(QStringLiteral("ZQTumoPay_HideProtocolView"), true); }

    bool launch()
    {
        m_app = std::make_unique<AppDelegate>();
        return m_app->application() && QTest::qWaitForWindowExposed(m_app->window()->desktopWindow());
    }

    // The launch view while it is up.
    ZQShakeLoadingView* loadingView() const
    {
        for (ZQShakeLoadingView* v : screen()->findChildren<ZQShakeLoadingView*>())
            if (v->isVisible())
                return v;
        return nullptr;
    }
    // Alerts (and notices) still up, oldest first.
    QList<ZQAlertView*> alerts() const
    {
        QList<ZQAlertView*> out;
        for (ZQAlertView* a : screen()->findChildren<ZQAlertView*>())
            if (!a->isDismissing() && a->isVisible())
                out << a;
        return out;
    }
    ZQAlertView* waitForAlert(int ms = 8000) const
    {
        ZQAlertView* found = nullptr;
        const bool up = QTest::qWaitFor([&] {
            const QList<ZQAlertView*> shown = alerts();
            found = shown.isEmpty() ? nullptr : shown.last();
            return found != nullptr;
        }, ms);
        return up ? found : nullptr;
    }
    bool waitForPassed(int ms = 8000) const
    {
        return QTest::qWaitFor([this] { return loadingView() == nullptr; }, ms);
    }
    // Presses a button the way a finger does: through the window.
    void tap(const QWidget* widget) const
    {
        QWidget* top = screen()->window();
        const QPoint at = widget->mapTo(top, widget->rect().center());
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    }
    void press(ZQAlertView* alert, int index) const
    {
        if (auto* notice = qobject_cast<ZQHintMessageView*>(alert))
            tap(notice->findChild<QWidget*>(QStringLiteral("hintButton")));
        else
            tap(alert->button(index));
    }

    int count(const QByteArray& path) const { return m_server->requestCount(path); }
    QWidget* screen() const { return m_app->window()->screen(); }
    AppDelegate* app() const { return m_app.get(); }
    FixtureServer* server() const { return m_server.get(); }

    QList<int> terminations;
    QStringList opened;

private:
    std::unique_ptr<QTemporaryDir> m_profile;
    std::unique_ptr<FixtureServer> m_server;
    std::unique_ptr<AppDelegate> m_app;
};
