#pragma once

#include "sandbox/lib/bankreply.h"
#include "sandbox/lib/httprequest.h"
#include "sandbox/lib/httpresponse.h"
#include "sandbox/lib/logindesk.h"
#include "sandbox/lib/paydesk.h"
#include "sandbox/lib/receivedesk.h"
#include "sandbox/lib/requestlog.h"
#include "sandbox/lib/systemdesk.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

class HttpServer;
struct BankCall;
struct BankContext;

// The HTTP(S) front of the sandbox bank: routes every path to its desk,
// carries the session cookie, writes one log line per request and serves
// the sandbox-only reads to loopback peers.
//
//   /bank/<interface>        the bank's server interfaces (getVcode: GET)
//   /config/app_config, /config/terms, /config/TumoFaq, /config/contactUs
//   /collect/clientBasicInfo, /collect/clientActionInfo, /analytics[/...]
//   /sandbox/sms?mobile=N|session=S, /sandbox/vcode?session=S, /sandbox/health
class SandboxServer final
{
public:
    explicit SandboxServer(BankContext& ctx);
    ~SandboxServer();
    SandboxServer(const SandboxServer&) = delete;
    SandboxServer& operator=(const SandboxServer&) = delete;

    // Binds host:port (port 0 picks one); with certificate and key paths it
    // will speak HTTPS. Nothing is answered before serve().
    bool bind(const QString& host, int port, const QString& certPath, const QString& keyPath, QString* error);
    // Serves on threads of its own.
    void serve();
    void stop();
    int port() const { return m_port; }

    static constexpr const char* kSessionCookie = "TPSESSION";
    // A bank interface's form field may hold at most this many characters.
    static constexpr qsizetype kMaxFieldChars = 512;
    static constexpr qsizetype kMaxFields = 64;
    static bool isLoopback(const QString& address);

private:
    using Handler = std::function<BankReply(const BankCall&)>;
    struct Route
    {
        QString name;      // for the log
        Handler handler;
        bool get = true;   // methods it takes
        bool post = true;
    };

    void routes();
    HttpResponse answer(const HttpRequest& req);
    HttpResponse respond(const QString& interface, const HttpRequest& req, const Handler& h);
    HttpResponse refused(const QString& peer, const std::string& path, int status, const char* reason);
    BankReply sandboxTool(const QString& name, const BankCall& call, const QString& query);

    BankContext& m_ctx;
    LoginDesk m_login;
    ReceiveDesk m_receive;
    PayDesk m_pay;
    SystemDesk m_system;
    QHash<QString, Handler> m_bank;     // by interface name
    QHash<QString, Route> m_paths;      // by exact path
    std::unique_ptr<HttpServer> m_server;
    int m_port = 0;
    bool m_tls = false;
    RequestLog m_log;
};
