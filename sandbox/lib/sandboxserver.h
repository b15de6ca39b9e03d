#pragma once

#include "sandbox/lib/logindesk.h"
#include "sandbox/lib/paydesk.h"
#include "sandbox/lib/receivedesk.h"
#include "sandbox/lib/systemdesk.h"

#include <QString>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
}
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
    // Serves on a thread of its own.
    void serve();
    void stop();
    int port() const { return m_port; }

    static constexpr const char* kSessionCookie = "TPSESSION";
    static bool isLoopback(const QString& address);

private:
    void routes();
    void log(const QString& interface, const BankReply& r, qint64 elapsedMs);

    BankContext& m_ctx;
    LoginDesk m_login;
    ReceiveDesk m_receive;
    PayDesk m_pay;
    SystemDesk m_system;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    bool m_tls = false;
    std::mutex m_logMutex;
};
