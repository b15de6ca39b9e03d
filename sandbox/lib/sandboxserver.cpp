#include "sandbox/lib/sandboxserver.h"

#include "sandbox/lib/bankcodes.h"
#include "sandbox/lib/bankcontext.h"

#include <httplib.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <functional>
#include <map>

namespace {

using Handler = std::function<BankReply(const BankCall&)>;

QString sessionFromCookies(const httplib::Request& req)
{
    const std::string header = req.get_header_value("Cookie");
    const QString cookies = QString::fromStdString(header);
    const QString name = QLatin1String(SandboxServer::kSessionCookie) + u'=';
    for (const QString& part : cookies.split(u';')) {
        const QString p = part.trimmed();
        if (p.startsWith(name))
            return p.mid(name.size());
    }
    return QString();
}

BankCall makeCall(const httplib::Request& req, const QString& interface)
{
    BankCall c;
    c.interface = interface;
    c.rawBody = QByteArray::fromStdString(req.body);
    c.form = FormBody::parse(c.rawBody);
    c.sessionId = sessionFromCookies(req);
    c.remoteAddr = QString::fromStdString(req.remote_addr);
    return c;
}

std::string jsonText(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace

SandboxServer::SandboxServer(BankContext& ctx)
    : m_ctx(ctx), m_login(ctx), m_receive(ctx), m_pay(ctx), m_system(ctx)
{
}

SandboxServer::~SandboxServer()
{
    stop();
}

bool SandboxServer::isLoopback(const QString& address)
{
    const QHostAddress a(address);
    if (a.isLoopback())
        return true;
    bool ok = false;
    const quint32 v4 = a.toIPv4Address(&ok);   // also IPv4-mapped IPv6
    return ok && (v4 >> 24) == 127;
}

void SandboxServer::log(const QString& interface, const BankReply& r, qint64 elapsedMs)
{
    if (!m_ctx.settings.logRequests)
        return;
    const QString line = QStringLiteral("%1 %2 customer=%3 order=%4 outcome=%5 %6ms\n")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
                                  interface, r.customer.isEmpty() ? QStringLiteral("-") : r.customer,
                                  r.order.isEmpty() ? QStringLiteral("-") : r.order,
                                  r.outcome.isEmpty() ? QString::number(r.status) : r.outcome)
                             .arg(elapsedMs);
    std::lock_guard lock(m_logMutex);
    std::fputs(line.toUtf8().constData(), stderr);
}

void SandboxServer::routes()
{
    httplib::Server& s = *m_server;

    auto respond = [this](const QString& interface, const httplib::Request& req, httplib::Response& res,
                          const Handler& h) {
        QElapsedTimer t;
        t.start();
        const BankCall call = makeCall(req, interface);
        const BankReply r = h(call);
        res.status = r.status;
        res.set_content(r.body.toStdString(), r.contentType.toStdString());
        res.set_header("Cache-Control", "no-store");
        const std::string cookie = SandboxServer::kSessionCookie;
        const std::string secure = m_tls ? "; Secure" : "";
        if (!r.setSessionId.isEmpty())
            res.set_header("Set-Cookie",
                           cookie + "=" + r.setSessionId.toStdString() + "; Path=/; HttpOnly; SameSite=Strict" + secure);
        else if (r.clearSession)
            res.set_header("Set-Cookie", cookie + "=; Path=/; Max-Age=0; HttpOnly; SameSite=Strict" + secure);
        log(interface, r, t.elapsed());
    };

    const std::map<QString, Handler> bank = {
        {QStringLiteral("qryEbankSysTime"), [this](const BankCall& c) { return m_system.qryEbankSysTime(c); }},
        {QStringLiteral("newLogin2"), [this](const BankCall& c) { return m_login.newLogin2(c); }},
        {QStringLiteral("queryUserInfo"), [this](const BankCall& c) { return m_login.queryUserInfo(c); }},
        {QStringLiteral("qryOtpMobile"), [this](const BankCall& c) { return m_login.qryOtpMobile(c); }},
        {QStringLiteral("sendSmsOTP"), [this](const BankCall& c) { return m_login.sendSmsOTP(c); }},
        {QStringLiteral("verifyOTP"), [this](const BankCall& c) { return m_login.verifyOTP(c); }},
        {QStringLiteral("logout"), [this](const BankCall& c) { return m_login.logout(c); }},
        {QStringLiteral("getVcode"), [this](const BankCall& c) { return m_login.getVcode(c); }},
        {QStringLiteral("qryReceiveAccount"), [this](const BankCall& c) { return m_receive.qryReceiveAccount(c); }},
        {QStringLiteral("qryBankList"), [this](const BankCall& c) { return m_receive.qryBankList(c); }},
        {QStringLiteral("addOrModifyOrDeleteReceiveAccount"),
         [this](const BankCall& c) { return m_receive.addOrModifyOrDeleteReceiveAccount(c); }},
        {QStringLiteral("sendReceiveRequest"), [this](const BankCall& c) { return m_receive.sendReceiveRequest(c); }},
        {QStringLiteral("qryReceiveStateResult"),
         [this](const BankCall& c) { return m_receive.qryReceiveStateResult(c); }},
        {QStringLiteral("enterReceiveStateResult"),
         [this](const BankCall& c) { return m_receive.enterReceiveStateResult(c); }},
        {QStringLiteral("qryPayerAccountList"), [this](const BankCall& c) { return m_pay.qryPayerAccountList(c); }},
        {QStringLiteral("qryAccBalance"), [this](const BankCall& c) { return m_pay.qryAccBalance(c); }},
        {QStringLiteral("qryRcvAccountListForPayment"),
         [this](const BankCall& c) { return m_pay.qryRcvAccountListForPayment(c); }},
        {QStringLiteral("getDuplicatedOrderAjax"), [this](const BankCall& c) { return m_pay.getDuplicatedOrderAjax(c); }},
        {QStringLiteral("allBankTransfer"), [this](const BankCall& c) { return m_pay.allBankTransfer(c); }},
        {QStringLiteral("qryReceiveConfrimResult"),
         [this](const BankCall& c) { return m_pay.qryReceiveConfrimResult(c); }},
        {QStringLiteral("allBankTransferConfirm"), [this](const BankCall& c) { return m_pay.allBankTransferConfirm(c); }},
        {QStringLiteral("qryPaymentHistory"), [this](const BankCall& c) { return m_pay.qryPaymentHistory(c); }},
    };

    auto bankHandler = [this, bank, respond](const httplib::Request& req, httplib::Response& res) {
        const QString name = QString::fromStdString(req.matches[1].str());
        const auto it = bank.find(name);
        if (it == bank.end()) {
            respond(name, req, res, [](const BankCall&) {
                BankReply r = BankReply::error(BankCodes::kUnknownInterface, QStringLiteral("未知的接口"));
                r.status = 404;
                return r;
            });
            return;
        }
        // The picture code is fetched with GET; every other interface posts a form.
        if (req.method == "GET" && name != QLatin1String("getVcode")) {
            respond(name, req, res, [](const BankCall&) {
                BankReply r = BankReply::error(BankCodes::kBadRequest, QStringLiteral("请求方式错误"));
                r.status = 405;
                return r;
            });
            return;
        }
        respond(name, req, res, it->second);
    };
    s.Post(R"(/bank/([A-Za-z0-9_]+))", bankHandler);
    s.Get(R"(/bank/([A-Za-z0-9_]+))", bankHandler);

    auto both = [&s](const std::string& path, httplib::Server::Handler h) {
        s.Get(path, h);
        s.Post(path, h);
    };
    both("/config/app_config", [this, respond](const httplib::Request& req, httplib::Response& res) {
        respond(QStringLiteral("app_config"), req, res, [this](const BankCall& c) { return m_system.appConfig(c); });
    });
    both("/config/terms", [this, respond](const httplib::Request& req, httplib::Response& res) {
        respond(QStringLiteral("terms"), req, res, [this](const BankCall& c) { return m_system.terms(c); });
    });
    both("/config/TumoFaq", [this, respond](const httplib::Request& req, httplib::Response& res) {
        respond(QStringLiteral("TumoFaq"), req, res, [this](const BankCall& c) { return m_system.faq(c); });
    });
    both("/config/contactUs", [this, respond](const httplib::Request& req, httplib::Response& res) {
        respond(QStringLiteral("contactUs"), req, res, [this](const BankCall& c) { return m_system.contactUs(c); });
    });
    both("/config/qrcode.png", [this, respond](const httplib::Request& req, httplib::Response& res) {
        respond(QStringLiteral("qrcode"), req, res, [this](const BankCall& c) { return m_system.qrCode(c); });
    });
    both("/config/download", [this, respond](const httplib::Request& req, httplib::Response& res) {
        respond(QStringLiteral("download"), req, res,
                [this](const BankCall& c) { return m_system.page(c, QStringLiteral("下载摇一摇转账")); });
    });
    both("/config/suggest", [this, respond](const httplib::Request& req, httplib::Response& res) {
        respond(QStringLiteral("suggest"), req, res,
                [this](const BankCall& c) { return m_system.page(c, QStringLiteral("给应用评分")); });
    });
    s.Post("/collect/clientBasicInfo", [this, respond](const httplib::Request& req, httplib::Response& res) {
        respond(QStringLiteral("clientBasicInfo"), req, res,
                [this](const BankCall& c) { return m_system.clientBasicInfo(c); });
    });
    s.Post("/collect/clientActionInfo", [this, respond](const httplib::Request& req, httplib::Response& res) {
        respond(QStringLiteral("clientActionInfo"), req, res,
                [this](const BankCall& c) { return m_system.clientActionInfo(c); });
    });
    auto analytics = [this, respond](const httplib::Request& req, httplib::Response& res) {
        const QString path = QString::fromStdString(req.path);
        respond(QStringLiteral("analytics"), req, res,
                [this, path](const BankCall& c) { return m_system.analytics(c, path); });
    };
    both("/analytics", analytics);
    both(R"(/analytics/.*)", analytics);

    // Sandbox-only reads: sandbox mode on and a loopback peer, or nothing.
    auto sandboxOnly = [this, respond](const QString& name, const std::function<QJsonObject(const httplib::Request&)>& f) {
        return [this, name, f, respond](const httplib::Request& req, httplib::Response& res) {
            respond(name, req, res, [this, &req, &f](const BankCall& c) {
                BankReply r;
                r.contentType = QByteArrayLiteral("application/json");
                if (!m_ctx.settings.sandboxMode || !isLoopback(c.remoteAddr)) {
                    r.status = 403;
                    r.body = QByteArrayLiteral("{\"error\":\"sandbox tools are not available\"}");
                    r.outcome = QStringLiteral("refused");
                    return r;
                }
                r.body = QByteArray::fromStdString(jsonText(f(req)));
                r.outcome = QStringLiteral("ok");
                return r;
            });
        };
    };
    s.Get("/sandbox/health", sandboxOnly(QStringLiteral("sandbox/health"), [this](const httplib::Request&) {
        return QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("baseUrl"), m_ctx.baseUrl}};
    }));
    s.Get("/sandbox/vcode", sandboxOnly(QStringLiteral("sandbox/vcode"), [this](const httplib::Request& req) {
        const QString session = QString::fromStdString(req.get_param_value("session"));
        return QJsonObject{{QStringLiteral("vcode"), m_login.peekVcode(session)}};
    }));
    s.Get("/sandbox/sms", sandboxOnly(QStringLiteral("sandbox/sms"), [this](const httplib::Request& req) {
        QString mobile = QString::fromStdString(req.get_param_value("mobile"));
        if (mobile.isEmpty() && req.has_param("session"))
            mobile = m_login.mobileOfSession(QString::fromStdString(req.get_param_value("session")));
        QJsonArray list;
        if (!mobile.isEmpty()) {
            for (const SmsOutbox::Message& m : m_ctx.outbox.messagesFor(mobile, m_ctx.clock.nowMs()))
                list.append(QJsonObject{{QStringLiteral("mobile"), m.mobile},
                                        {QStringLiteral("text"), m.text},
                                        {QStringLiteral("sentAt"), double(m.sentMs)}});
        }
        return QJsonObject{{QStringLiteral("mobile"), mobile}, {QStringLiteral("messages"), list}};
    }));
}

bool SandboxServer::bind(const QString& host, int port, const QString& certPath, const QString& keyPath,
                         QString* error)
{
    stop();
    m_tls = !certPath.isEmpty();
    if (m_tls) {
        auto ssl = std::make_unique<httplib::SSLServer>(certPath.toLocal8Bit().constData(),
                                                        keyPath.toLocal8Bit().constData());
        if (!ssl->is_valid()) {
            if (error)
                *error = QStringLiteral("cannot load the server certificate %1").arg(certPath);
            return false;
        }
        m_server = std::move(ssl);
    } else {
        m_server = std::make_unique<httplib::Server>();
    }
    const int threads = m_ctx.settings.threads;
    m_server->new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };
    // Without it every small answer waits for the peer's delayed acknowledgement.
    m_server->set_tcp_nodelay(true);
    m_server->set_keep_alive_max_count(1000);
    m_server->set_keep_alive_timeout(10);
    m_server->set_read_timeout(30, 0);
    m_server->set_write_timeout(30, 0);
    m_server->set_payload_max_length(4 * 1024 * 1024);
    routes();
    if (port == 0) {
        m_port = m_server->bind_to_any_port(host.toStdString());
    } else {
        m_port = m_server->bind_to_port(host.toStdString(), port) ? port : -1;
    }
    if (m_port <= 0) {
        if (error)
            *error = QStringLiteral("cannot listen on %1:%2").arg(host).arg(port);
        m_server.reset();
        m_port = 0;
        return false;
    }
    return true;
}

void SandboxServer::serve()
{
    if (!m_server || m_thread.joinable())
        return;
    httplib::Server* srv = m_server.get();
    m_thread = std::thread([srv] { srv->listen_after_bind(); });
}

void SandboxServer::stop()
{
    if (m_server)
        m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
}
