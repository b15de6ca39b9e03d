/*
 * Ties the process-wide singletons to one test at a time: setUp() points profile, deployment,
 * network and tracking at a new folder and a new server, then builds the window on top. The server
 * has to be started first, because its address goes into the deployment. Tests then set answers by
 * interface name, drive the screens, and read back what the server received, which alerts are up
 * and what was tracked. initTestCase() runs once per program, while setUp() and tearDown() enclose
 * each test, and the window, stack and server accessors are useful only between those two.
 */
#pragma once

// A phone window with a navigation stack over a plain home stand-in, and a
// local server that plays the bank for the login, the picture code and the
// device binding; every test starts from a fresh process state.

#include "core/common/deploymentconfig.h"
#include "core/common/localization.h"
#include "core/common/notificationcenter.h"
#include "core/common/profile.h"
#include "core/net/netcontroller.h"
#include "core/net/networkaccess.h"
#include "core/net/requestbody.h"
#include "core/store/globaldatamanager.h"
#include "core/tracking/analytics.h"
#include "core/tracking/dcencode.h"
#include "core/tree/xmltreebuilder.h"
#include "core/version/controllerversiontool.h"
#include "fixtures/fixtureserver.h"
#include "platform/resources/resources.h"
#include "platform/ui/phonewindow.h"
#include "platform/ui/uinavigationcontroller.h"
#include "screens/login/loginhooks.h"
#include "widgets/zqalertview.h"
#include "widgets/zqprogressview.h"

#include <QBuffer>
#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

class LoginFixture
{
public:
    // Each name is both the server path and the address in the deployment. A name added here at
    // once gets a route with an empty successful answer.
    static inline const QStringList kInterfaces = {
        QStringLiteral("newLogin2"),  QStringLiteral("queryUserInfo"), QStringLiteral("qryOtpMobile"),
        QStringLiteral("sendSmsOTP"), QStringLiteral("verifyOTP"),     QStringLiteral("getVcode"),
    };
    // Any odd 1024-bit number serves as a modulus for the PIN block.
    static inline const QString kModulus = QStringLiteral("D") + QString(254, QLatin1Char('7')) + QStringLiteral("5");

    // Loads what stays the same for the whole program, so setUp() does not repeat it.
    static void initTestCase()
    {
        Resources::registerBundle();
        Localization::loadTable();
    }

    // Before each test: a fresh server, deployment, stores and window.
    bool setUp(const QString& modulus = kModulus)
    {
        // The folder is not removed by tearDown() but lives until the next setUp() replaces it or
        // the fixture is destroyed.
        m_profile = std::make_unique<QTemporaryDir>();
        Profile::setCurrentDirectory(m_profile->path());
        m_server = std::make_unique<FixtureServer>();
        // Without a server there is no address to configure. The caller's QVERIFY turns the false
        // into a failed init().
        if (!m_server->start())
            return false;
        m_server->route("/getVcode", FixtureServer::Reply::make(200, picture(Qt::darkRed), "image/png"));
        // getVcode is left out because it answers with a picture, set just above, and not with the
        // XML envelope.
        for (const QString& name : kInterfaces)
            if (name != u"getVcode")
                reply(name, QByteArray());
        QJsonObject server;
        for (const QString& name : kInterfaces)
            server.insert(name, QJsonObject{{QStringLiteral("urlString"), name}});
        QJsonObject urls;
        urls.insert(QStringLiteral("ZQ_ENVIRONMENT"), QStringLiteral("test"));
        // ZQ_ENVIRONMENT names the entry of this object to use, so both must say "test".
        urls.insert(QStringLiteral("serverAddress"), QJsonObject{{QStringLiteral("test"), m_server->baseUrl()}});
        urls.insert(QStringLiteral("serverInterface"), server);
        urls.insert(QStringLiteral("customInterface"), QJsonObject());
        urls.insert(QStringLiteral("requestTimeout"), 10);
        urls.insert(QStringLiteral("dataType"), 0);
        DeploymentConfig config;
        config.urls = urls;
        config.signKey = QStringLiteral("login-test-key-0123456789ab");
        // The default is 1 + 254 + 1 = 256 hexadecimal digits of 4 bits, which makes 1024. Its
        // first digit D has the top bit set, and its last digit 5 makes it odd. A test may pass
        // another modulus to setUp().
        config.rsaModulus = modulus;
        DeploymentConfig::setCurrent(config);
        // These objects outlive a test. Without the resets, a pending request, a session cookie, a
        // login state or an observer of one test would reach the next.
        NetController::shareNetController().reset();
        NetworkAccess::cookieJar().clear();
        NetworkAccess::setReachabilityCheck({});
        GlobalDataManager::sharedDataManager().reset();
        NotificationCenter::defaultCenter().reset();
        ControllerVersionTool::shareVersionTool().reset();
        LoginHooks::reset();
        // tracked() reads the recorded events, so recording is on before the first screen is
        // built.
        Analytics::setRecording(true);
        Analytics::clearRecorded();

        m_window = std::make_unique<PhoneWindow>();
        m_root = new UIViewController;
        m_root->setObjectName(QStringLiteral("homeStandIn"));
        m_nav = new UINavigationController(m_root);
        m_window->setRootViewController(m_nav);
        m_window->desktopWindow()->show();
        // Waits until the window is really on screen, since clicks and visibility checks depend on
        // it.
        return QTest::qWaitForWindowExposed(m_window->desktopWindow());
    }

    // Takes things down from the user's side to the server's: requests first, so no answer reaches
    // a screen that is gone, then the window, the open connections and finally the server.
    void tearDown()
    {
        NetController::shareNetController().removeAllRequest();
        m_window.reset();
        NetworkAccess::manager().clearConnectionCache();
        NetworkAccess::setReachabilityCheck({});
        if (m_server) {
            // Answers still held back are let go before the server is stopped.
            m_server->releaseHeld();
            m_server->stop();
        }
        m_server.reset();
        LoginHooks::reset();
        // Carries out every deleteLater() still waiting, so no object of this test is destroyed in
        // the middle of the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A picture code as the bank draws it: 114 by 48 pixels.
    static QByteArray picture(const QColor& colour)
    {
        // One flat colour, so a test can tell two pictures apart by a single pixel. PNG keeps that
        // colour exactly.
        QImage image(114, 48, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return png;
    }

    // The answer of an interface: errCode, then the body's XML.
    void reply(const QString& name, const QByteArray& body, const QByteArray& code = "000", int delayMs = 0)
    {
        FixtureServer::Reply r = FixtureServer::Reply::xml(envelope(body, code));
        r.delayMs = delayMs;
        // Setting a route again replaces the earlier answer, which lets a test change it halfway
        // through.
        m_server->route("/" + name.toUtf8(), r);
    }
    void route(const QString& name, const FixtureServer::Reply& r) { m_server->route("/" + name.toUtf8(), r); }
    // For answers that depend on the request, or on how many came before it.
    void route(const QString& name, const FixtureServer::Handler& handler)
    {
        m_server->route("/" + name.toUtf8(), handler);
    }

    // Inserts the body as it stands, so it must be well-formed XML. Code "000" with body
    // "<a>1</a>" gives errMsg "msg 000" and <a>1</a> inside responseBody.
    static QByteArray envelope(const QByteArray& body, const QByteArray& code = "000")
    {
        return "<Data><errCode>" + code + "</errCode><errMsg>msg " + code + "</errMsg><responseBody>" + body
               + "</responseBody></Data>";
    }

    // In the order of arrival, one entry per request, including those with an empty body.
    QStringList bodies(const QString& name) const
    {
        QStringList out;
        for (const FixtureServer::Request& r : m_server->requests())
            if (r.path == "/" + name.toUtf8())
                out << QString::fromUtf8(r.body);
        return out;
    }
    int count(const QString& name) const { return m_server->requestCount("/" + name.toUtf8()); }
    // Satisfied by n or more requests. To rule out extra ones, compare count() afterwards.
    bool waitForRequests(const QString& name, int n, int ms = 5000) const
    {
        return QTest::qWaitFor([&] { return count(name) >= n; }, ms);
    }
    // True at once when nothing is under way, so call it after the action that sends the request.
    static bool waitIdle(int ms = 5000)
    {
        return QTest::qWaitFor([] { return NetController::shareNetController().connectionArray().isEmpty(); }, ms);
    }
    // Gives the first match. A missing name and an empty value both come back empty, and names()
    // tells them apart.
    static QString value(const QString& body, const QString& name)
    {
        for (const RequestBody::Pair& p : RequestBody::parse(body))
            if (p.first == name)
                return p.second;
        return {};
    }
    // Keeps the order and any repeated names, so a test can check the exact layout of a body.
    static QStringList names(const QString& body)
    {
        QStringList out;
        for (const RequestBody::Pair& p : RequestBody::parse(body))
            out << p.first;
        return out;
    }

    // Alerts still up, by message.
    QStringList alerts() const
    {
        QStringList out;
        // An alert that is fading out is still a child of the screen, hence the check for
        // dismissing.
        for (ZQAlertView* a : m_window->screen()->findChildren<ZQAlertView*>())
            if (!a->isDismissing())
                out << a->myMessage();
        return out;
    }
    void dismissAlerts() const
    {
        for (ZQAlertView* a : m_window->screen()->findChildren<ZQAlertView*>())
            a->dismissAnimated(false);
    }
    // Texts of the overlays below view that are still shown.
    static QStringList messages(QWidget* view)
    {
        QStringList out;
        // findChildren() searches all levels below the view but not the view itself.
        for (ZQProgressView* p : view->findChildren<ZQProgressView*>())
            if (!p->isHiding())
                out << p->contentString();
        return out;
    }
    // The events tracked so far under a page name.
    static QList<AnalyticsEvent> tracked(const QString& page)
    {
        QList<AnalyticsEvent> out;
        for (const AnalyticsEvent& e : Analytics::recorded())
            if (e.path() == dcEncode_UTF8(page))
                out << e;
        return out;
    }

    // A new stack with root at its bottom in place of the stand-in.
    void setRoot(UIViewController* root)
    {
        m_root = root;
        m_nav = new UINavigationController(root);
        m_window->setRootViewController(m_nav);
        // Called for its effect only: the root's view is asked for now, so tests can look for its
        // widgets straight away.
        root->view();
    }

    // The controller needs a constructor without arguments. It is pushed without animation, so the
    // stack is already final when this returns.
    template <class Controller>
    Controller* push() const
    {
        auto* controller = new Controller;
        m_nav->pushViewController(controller, false);
        return controller;
    }

    PhoneWindow* window() const { return m_window.get(); }
    UINavigationController* nav() const { return m_nav; }
    UIViewController* root() const { return m_root; }
    FixtureServer* server() const { return m_server.get(); }

private:
    // Members are destroyed in reverse order, so the window goes before the server and the server
    // before the folder, as in tearDown().
    std::unique_ptr<QTemporaryDir> m_profile;
    std::unique_ptr<FixtureServer> m_server;
    std::unique_ptr<PhoneWindow> m_window;
    // Plain pointers into the current window's stack. tearDown() does not clear them, so they hold
    // good only until it runs.
    UIViewController* m_root = nullptr;
    UINavigationController* m_nav = nullptr;
};
