/*
 * Gives each receiving test a window, a navigation stack and a local HTTP server, and points the
 * app's deployment settings at that server. setUp starts the server first because its base URL
 * goes into the settings, then resets the shared managers, and shows the window last. Tests choose
 * answers with reply or route, let the screens send real requests, and read back what arrived with
 * bodies and count. tearDown undoes this from the requests to the window to the server, so it must
 * follow each setUp.
 */
#pragma once

// A phone window with a navigation stack, and a local server that plays the
// bank for the receiving interfaces; every test starts from a fresh process
// state.

#include "core/common/deploymentconfig.h"
#include "core/common/localization.h"
#include "core/common/notificationcenter.h"
#include "core/common/profile.h"
#include "core/net/connection_parser.h"
#include "core/net/netcontroller.h"
#include "core/net/networkaccess.h"
#include "core/net/requestbody.h"
#include "core/records/payeedatamanager.h"
#include "core/store/globaldatamanager.h"
#include "core/tree/xmltreebuilder.h"
#include "fixtures/fixtureserver.h"
#include "platform/audio/zqaudioplaymanager.h"
#include "platform/location/locationengine.h"
#include "platform/location/locationservices.h"
#include "platform/resources/resources.h"
#include "platform/sensors/accelerometersource.h"
#include "platform/ui/phonewindow.h"
#include "platform/ui/uinavigationcontroller.h"
#include "widgets/zqalertview.h"
#include "widgets/zqprogressview.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

class ReceiveFixture
{
public:
    static inline const QStringList kInterfaces = {
        QStringLiteral("qryReceiveAccount"),       QStringLiteral("qryBankList"),
        QStringLiteral("qryPayerAccountList"),     QStringLiteral("addOrModifyOrDeleteReceiveAccount"),
        QStringLiteral("sendReceiveRequest"),      QStringLiteral("qryReceiveStateResult"),
        QStringLiteral("enterReceiveStateResult"),
    };

    // Once per test binary; localized loads the table of shown texts.
    static void initTestCase(bool localized = false)
    {
        // Set here so that it is in place before setUp first touches the shared accelerometer.
        qputenv("TUMOPAY_ACCELEROMETER", "simulated");
        Resources::registerBundle();
        ZQAudioPlayManager::setSilentPlayback(true);
        if (localized)
            Localization::loadTable();
    }

    static inline const QGeoCoordinate kWhere{22.54, 114.05};

    // Before each test: a fresh server, deployment, stores and window; the
    // server answers the interfaces named (empty "000" answers at first).
    bool setUp(const QStringList& interfaces = kInterfaces)
    {
        // The assignment also deletes the previous test's directory, which therefore lives on past
        // tearDown until the next setUp.
        m_profile = std::make_unique<QTemporaryDir>();
        Profile::setCurrentDirectory(m_profile->path());
        m_server = std::make_unique<FixtureServer>();
        // The server must be running before baseUrl() is read for the settings below.
        if (!m_server->start())
            return false;
        for (const QString& name : interfaces)
            reply(name, QByteArray());
        QJsonObject server;
        // The URL string equals the interface name, so qryBankList is requested at "/qryBankList",
        // the same path that reply and route register.
        for (const QString& name : interfaces)
            server.insert(name, QJsonObject{{QStringLiteral("urlString"), name}});
        QJsonObject urls;
        urls.insert(QStringLiteral("ZQ_ENVIRONMENT"), QStringLiteral("test"));
        // The inner key has to match the ZQ_ENVIRONMENT value above, as it is the one address
        // given.
        urls.insert(QStringLiteral("serverAddress"), QJsonObject{{QStringLiteral("test"), m_server->baseUrl()}});
        urls.insert(QStringLiteral("serverInterface"), server);
        urls.insert(QStringLiteral("customInterface"), QJsonObject());
        urls.insert(QStringLiteral("requestTimeout"), 10);
        urls.insert(QStringLiteral("dataType"), 0);
        urls.insert(QStringLiteral("Debug"), false);
        urls.insert(QStringLiteral("networkActivityIndicatorVisible"), false);
        DeploymentConfig config;
        config.urls = urls;
        config.signKey = QStringLiteral("receive-test-key-0123456789");
        DeploymentConfig::setCurrent(config);
        // These managers are shared by the whole process, so without the resets one test's
        // requests, records and observers would show up in the next.
        NetController::shareNetController().reset();
        GlobalDataManager::sharedDataManager().reset();
        PayeeDataManager::sharedPayeeDataManager().reset();
        NotificationCenter::defaultCenter().reset();
        AccelerometerSource::sharedAccelerometer().resetForTests();
        LocationServices::shared().resetForTests();
        LocationServices::shared().setSimulatedCoordinate(kWhere);
        LocationEngine::sharedLocationEngine().resetForTests();
        // There may be no position source, hence the check. The 20 ms interval lets fixes come
        // quickly enough for tests that wait for one.
        if (QGeoPositionInfoSource* source = LocationEngine::sharedLocationEngine().locationManager())
            source->setUpdateInterval(20);

        m_window = std::make_unique<PhoneWindow>();
        m_root = new UIViewController;
        m_root->setObjectName(QStringLiteral("homeStandIn"));
        m_nav = new UINavigationController(m_root);
        m_window->setRootViewController(m_nav);
        m_window->desktopWindow()->show();
        // False if the window is not exposed within Qt's default wait, so callers must check the
        // result.
        return QTest::qWaitForWindowExposed(m_window->desktopWindow());
    }

    void tearDown()
    {
        // Requests go before the window, so that no answer comes in for a screen that has been
        // deleted.
        NetController::shareNetController().removeAllRequest();
        m_window.reset();
        // Idle kept-alive connections would hold the server's stop.
        NetworkAccess::manager().clearConnectionCache();
        if (m_server) {
            // Held replies are let go before the stop, so none is pending when the server shuts
            // down.
            m_server->releaseHeld();
            m_server->stop();
        }
        m_server.reset();
        // Deleted screens go before the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The answer of an interface: errCode, then the body's XML.
    void reply(const QString& name, const QByteArray& body, const QByteArray& code = "000", int delayMs = 0)
    {
        // A later call for the same name takes over from the empty answer that setUp registered.
        FixtureServer::Reply r = FixtureServer::Reply::xml(envelope(body, code));
        r.delayMs = delayMs;
        m_server->route("/" + name.toUtf8(), r);
    }
    void route(const QString& name, const FixtureServer::Handler& handler)
    {
        // For answers that have to be worked out per request instead of being fixed in advance.
        m_server->route("/" + name.toUtf8(), handler);
    }

    static QByteArray envelope(const QByteArray& body, const QByteArray& code = "000")
    {
        // The body goes in as it is, so callers must escape markup characters themselves, as in
        // "&amp;" for an ampersand.
        return "<Data><errCode>" + code + "</errCode><errMsg>msg " + code + "</errMsg><responseBody>" + body
               + "</responseBody></Data>";
    }
    static Node answer(const QByteArray& body, const QByteArray& code = "000")
    {
        // Uses the same envelope as the server's replies, so a screen can be handed an answer
        // directly, without a request.
        return XmlTreeBuilder::parse(envelope(body, code)).tree;
    }

    // The bodies the server received for an interface, in order.
    QStringList bodies(const QString& name) const
    {
        QStringList out;
        for (const FixtureServer::Request& r : m_server->requests()) {
            if (r.path == "/" + name.toUtf8())
                out << QString::fromUtf8(r.body);
        }
        return out;
    }
    int count(const QString& name) const { return m_server->requestCount("/" + name.toUtf8()); }
    bool waitForRequests(const QString& name, int n, int ms = 5000) const
    {
        // n is the total since setUp, not the number of new requests. To wait for one more, take
        // count() first and pass that plus one.
        return QTest::qWaitFor([&] { return count(name) >= n; }, ms);
    }
    // The exchanges of the request manager that are not over yet.
    static QStringList outstanding()
    {
        QStringList names;
        // Finished exchanges can still be in the array, so they are filtered out here.
        for (Connection_Parser* c : NetController::shareNetController().connectionArray())
            if (!c->isOver())
                names << c->urlType();
        return names;
    }
    static bool waitIdle(int ms = 5000)
    {
        // Also true at once when nothing has been sent, so it does not prove that a request took
        // place.
        return QTest::qWaitFor([] { return outstanding().isEmpty(); }, ms);
    }

    // The signed prefix fields of a body, then the rest, by name.
    static QList<RequestBody::Pair> pairs(const QString& body) { return RequestBody::parse(body); }
    static QStringList names(const QString& body)
    {
        // Keeps order and duplicates, so a test can check the exact sequence of fields.
        QStringList out;
        for (const RequestBody::Pair& p : RequestBody::parse(body))
            out << p.first;
        return out;
    }
    static QString value(const QString& body, const QString& name)
    {
        // The first match wins. A missing field and an empty one both compare equal to an empty
        // string.
        for (const RequestBody::Pair& p : RequestBody::parse(body))
            if (p.first == name)
                return p.second;
        return {};
    }

    // Alerts on the phone screen that are still up.
    QList<ZQAlertView*> alerts() const
    {
        QList<ZQAlertView*> out;
        // An alert on its way out is still a child of the screen, so it has to be skipped
        // explicitly.
        for (ZQAlertView* a : m_window->screen()->findChildren<ZQAlertView*>())
            if (!a->isDismissing())
                out << a;
        return out;
    }
    // Texts of the overlays below view that are still shown.
    static QStringList messages(QWidget* view)
    {
        QStringList out;
        for (ZQProgressView* p : view->findChildren<ZQProgressView*>())
            if (!p->isHiding())
                out << p->contentString();
        return out;
    }

    // A new screen pushed on the window's stack without animation.
    template <class Controller>
    Controller* push() const
    {
        // Controller needs a default constructor. The stack takes the screen over, so the returned
        // pointer must not be deleted by the caller.
        auto* controller = new Controller;
        m_nav->pushViewController(controller, false);
        return controller;
    }

    PhoneWindow* window() const { return m_window.get(); }
    UINavigationController* nav() const { return m_nav; }
    UIViewController* root() const { return m_root; }
    FixtureServer* server() const { return m_server.get(); }

private:
    // Members are destroyed in reverse order, so the window goes before the server and the
    // directory goes last.
    std::unique_ptr<QTemporaryDir> m_profile;
    std::unique_ptr<FixtureServer> m_server;
    std::unique_ptr<PhoneWindow> m_window;
    // Both controllers are deleted along with the window, so these pointers are valid only between
    // setUp and tearDown.
    UIViewController* m_root = nullptr;
    UINavigationController* m_nav = nullptr;
};
