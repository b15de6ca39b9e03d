/*
 * Turns HTTP requests into calls on the four desks and the desks' replies back into HTTP. The
 * constructor fills two lookup tables, bind() creates the HttpServer with callbacks into this
 * object, and serve() starts it. answer() picks a handler by path and method; respond() builds the
 * BankCall, runs the handler at once and turns its BankReply into status, cookie and log line.
 * What the HttpServer itself turns down comes through refused() and reaches no desk. The desks
 * share one BankContext, which must outlive this object.
 */
#include "sandbox/lib/sandboxserver.h"

#include "sandbox/lib/bankcall.h"
#include "sandbox/lib/bankcodes.h"
#include "sandbox/lib/bankcontext.h"
#include "sandbox/lib/httpserver.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

namespace {

// Gives the value of the first session cookie in a Cookie header, or an empty string if there is
// none. From "a=1; TPSESSION=x7" the second part is trimmed and yields "x7".
QString sessionFromCookies(const std::string& header)
{
    const QString cookies = QString::fromStdString(header);
    // The '=' is part of the prefix, so a cookie named TPSESSIONX does not match.
    const QString name = QLatin1String(SandboxServer::kSessionCookie) + u'=';
    for (const QString& part : cookies.split(u';')) {
        const QString p = part.trimmed();
        if (p.startsWith(name))
            return p.mid(name.size());
    }
    return QString();
}

// Replaces only the status of the reply that BankReply::error() builds, so a 404 or 405 under
// /bank/ still carries the usual error envelope.
BankReply refusal(int status, const QString& code, const QString& message)
{
    BankReply r = BankReply::error(code, message);
    r.status = status;
    return r;
}

} // namespace

SandboxServer::SandboxServer(BankContext& ctx)
    : m_ctx(ctx), m_login(ctx), m_receive(ctx), m_pay(ctx), m_system(ctx)
{
    // The handlers stored here capture this, so the object must stay where it is; the deleted copy
    // operations see to that.
    routes();
}

SandboxServer::~SandboxServer()
{
    // m_log is declared after m_server and would be destroyed before it, while respond() and
    // refused() still write to it. Stopping here ends the server while every member is alive.
    stop();
}

// Judges the address text alone, with no name lookup. Text that is not an IP address fails both
// tests and gives false.
bool SandboxServer::isLoopback(const QString& address)
{
    const QHostAddress a(address);
    if (a.isLoopback())
        return true;
    bool ok = false;
    const quint32 v4 = a.toIPv4Address(&ok);   // also IPv4-mapped IPv6
    return ok && (v4 >> 24) == 127;
}

// The common path for desk and sandbox handlers. h runs before this returns, which is why callers
// may pass lambdas that capture their locals by reference. The interface argument serves as the
// name in the call and in the log.
HttpResponse SandboxServer::respond(const QString& interface, const HttpRequest& req, const Handler& h)
{
    QElapsedTimer t;
    t.start();
    BankCall call;
    call.interface = interface;
    call.rawBody = req.body;
    call.form = FormBody::parse(call.rawBody);
    call.sessionId = sessionFromCookies(req.cookie);
    call.remoteAddr = req.remoteAddr;
    const BankReply r = h(call);

    HttpResponse res;
    res.status = r.status;
    res.body = r.body.toStdString();
    res.contentType = r.contentType.toStdString();
    res.headers.emplace_back("Cache-Control", "no-store");
    const std::string cookie = kSessionCookie;
    // A client does not send a Secure cookie back over plain HTTP, so the attribute is added only
    // when bind() was given a certificate; otherwise the session would be lost after login.
    const std::string secure = m_tls ? "; Secure" : "";
    // A new session id wins over clearSession when a reply carries both. Clearing sends the same
    // name and Path with Max-Age=0, since a client drops the stored cookie only if those match.
    if (!r.setSessionId.isEmpty())
        res.headers.emplace_back("Set-Cookie", cookie + "=" + r.setSessionId.toStdString()
                                                   + "; Path=/; HttpOnly; SameSite=Strict" + secure);
    else if (r.clearSession)
        res.headers.emplace_back("Set-Cookie", cookie + "=; Path=/; Max-Age=0; HttpOnly; SameSite=Strict" + secure);
    // A handler that sets no outcome is logged by its HTTP status, such as "200". The time covers
    // parsing the form, the handler and building the response.
    if (m_ctx.settings.logRequests)
        m_log.write({interface, r.customer, r.order, r.outcome.isEmpty() ? QString::number(r.status) : r.outcome,
                     t.elapsed()});
    return res;
}

// Serves the routes that routes() registers without a handler. The name selects the branch, and
// the last else answers for whatever is not named above it, which is sandbox/sms; a new tool needs
// its own branch before that.
BankReply SandboxServer::sandboxTool(const QString& name, const BankCall& call, const QString& query)
{
    BankReply r;
    r.contentType = QByteArrayLiteral("application/json");
    // Checked on each call and before the query is read, so a refused peer learns nothing about
    // the parameters. Both conditions must hold.
    if (!m_ctx.settings.sandboxMode || !isLoopback(call.remoteAddr)) {
        r.status = 403;
        r.body = QByteArrayLiteral("{\"error\":\"sandbox tools are not available\"}");
        r.outcome = QStringLiteral("refused");
        return r;
    }
    // Parameters come from the query string even for the POST tool; the form body is not looked
    // at.
    const QUrlQuery q(query);
    auto param = [&q](const char* key) { return q.queryItemValue(QLatin1String(key), QUrl::FullyDecoded); };
    QJsonObject o;
    if (name == QLatin1String("sandbox/health")) {
        o = QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("baseUrl"), m_ctx.baseUrl}};
    } else if (name == QLatin1String("sandbox/expire")) {
        // A tester's shortcut to a session that ran out: the next logged-in
        // request answers "400".
        const QString user = param("user");
        const QString session = param("session");
        const bool all = param("all") == QLatin1String("1");
        // At least one selector is required, and all counts only as exactly "1"; all=true alone is
        // answered with 400.
        if (user.isEmpty() && session.isEmpty() && !all) {
            r.status = 400;
            r.body = QByteArrayLiteral("{\"error\":\"give user=U, session=S or all=1\"}");
            r.outcome = QStringLiteral("refused");
            return r;
        }
        // The selectors add up: user=U&session=S ends sessions that match either one. The
        // isEmpty() tests keep an absent parameter from matching a session whose field is empty.
        const int ended = m_ctx.sessions->expire([&](const Session& s) {
            return all || (!session.isEmpty() && s.id == session) || (!user.isEmpty() && s.userId == user);
        });
        o = QJsonObject{{QStringLiteral("expired"), ended}};
        r.outcome = QStringLiteral("expired %1").arg(ended);
        r.customer = user;
    } else if (name == QLatin1String("sandbox/vcode")) {
        // The mere presence of latest counts, whatever its value, and it takes precedence over
        // session.
        const QString code = q.hasQueryItem(QStringLiteral("latest")) ? m_login.peekLatestVcode()
                                                                       : m_login.peekVcode(param("session"));
        o = QJsonObject{{QStringLiteral("vcode"), code}};
    } else {
        QString mobile = param("mobile");
        // An explicit mobile wins; session is only looked up when mobile is empty. If no number
        // results, the reply is still a 200 with an empty list.
        if (mobile.isEmpty() && q.hasQueryItem(QStringLiteral("session")))
            mobile = m_login.mobileOfSession(param("session"));
        QJsonArray list;
        if (!mobile.isEmpty()) {
            for (const SmsOutbox::Message& m : m_ctx.outbox.messagesFor(mobile, m_ctx.clock.nowMs()))
                list.append(QJsonObject{{QStringLiteral("mobile"), m.mobile},
                                        {QStringLiteral("text"), m.text},
                                        {QStringLiteral("sentAt"), double(m.sentMs)}});
        }
        o = QJsonObject{{QStringLiteral("mobile"), mobile}, {QStringLiteral("messages"), list}};
    }
    r.body = QJsonDocument(o).toJson(QJsonDocument::Compact);
    if (r.outcome.isEmpty())
        r.outcome = QStringLiteral("ok");
    return r;
}

// Runs once, from the constructor. answer() later keeps references into these tables while
// handlers run, so they must not be changed once the server is serving.
void SandboxServer::routes()
{
    // The keys are the names clients send after /bank/, matched with case and letter by letter;
    // respelling one turns its requests into 404s.
    m_bank = {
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

    // The two trailing flags are GET and POST, both on by default: a single false makes a path
    // POST-only, while true, false makes it GET-only.
    auto route = [this](const char* path, const char* name, Handler h, bool get = true, bool post = true) {
        m_paths.insert(QLatin1String(path), Route{QLatin1String(name), std::move(h), get, post});
    };
    route("/config/app_config", "app_config", [this](const BankCall& c) { return m_system.appConfig(c); });
    route("/config/terms", "terms", [this](const BankCall& c) { return m_system.terms(c); });
    route("/config/TumoFaq", "TumoFaq", [this](const BankCall& c) { return m_system.faq(c); });
    route("/config/contactUs", "contactUs", [this](const BankCall& c) { return m_system.contactUs(c); });
    route("/config/qrcode.png", "qrcode", [this](const BankCall& c) { return m_system.qrCode(c); });
    route("/config/download", "download",
          [this](const BankCall& c) { return m_system.page(c, QStringLiteral("下载摇一摇转账")); });
    route("/config/suggest", "suggest", [this](const BankCall& c) { return m_system.page(c, QStringLiteral("给应用评分")); });
    route("/collect/clientBasicInfo", "clientBasicInfo",
          [this](const BankCall& c) { return m_system.clientBasicInfo(c); }, false);
    route("/collect/clientActionInfo", "clientActionInfo",
          [this](const BankCall& c) { return m_system.clientActionInfo(c); }, false);
    // Sandbox-only reads: sandbox mode on and a loopback peer, or nothing.
    route("/sandbox/health", "sandbox/health", nullptr, true, false);
    route("/sandbox/vcode", "sandbox/vcode", nullptr, true, false);
    route("/sandbox/sms", "sandbox/sms", nullptr, true, false);
    // Ending sessions changes state, so this one takes POST only; a GET gets 405.
    route("/sandbox/expire", "sandbox/expire", nullptr, false, true);
}

// Tries the /bank/ prefix, then /analytics, then the exact paths. The query is held apart in
// req.query, so it plays no part in the match.
HttpResponse SandboxServer::answer(const HttpRequest& req)
{
    const QString path = QString::fromStdString(req.path);
    const bool get = req.method == "GET";
    const bool post = req.method == "POST";
    if (path.startsWith(QLatin1String("/bank/"))) {
        static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
        // Skips the six characters of "/bank/", so "/bank/logout" gives "logout". A name that
        // fails the pattern is not looked up and ends in the same 404 as an unknown one.
        const QString name = path.mid(6);
        const auto it = plainName.match(name).hasMatch() ? m_bank.constFind(name) : m_bank.constEnd();
        if (it == m_bank.constEnd())
            return respond(name, req, [](const BankCall&) {
                return refusal(404, BankCodes::kUnknownInterface, QStringLiteral("未知的接口"));
            });
        // The picture code is fetched with GET; every other interface posts a form.
        if (!(post || (get && name == QLatin1String("getVcode"))))
            return respond(name, req, [](const BankCall&) {
                return refusal(405, BankCodes::kBadRequest, QStringLiteral("请求方式错误"));
            });
        const Handler& h = *it;
        return respond(name, req, [&h](const BankCall& c) {
            // An oversized form is answered here and never reaches the desk. The status stays the
            // one BankReply::error() sets, unlike the refusals above.
            if (c.form.exceeds(kMaxFieldChars, kMaxFields))
                return BankReply::error(BankCodes::kBadRequest, QStringLiteral("请求字段过长或过多"));
            return h(c);
        });
    }
    // The second test includes the slash, so /analytics/x matches and /analyticsx does not.
    if (path == QLatin1String("/analytics") || path.startsWith(QLatin1String("/analytics/"))) {
        if (!get && !post)
            return HttpResponse::plain(405, "method not allowed\n");
        return respond(QStringLiteral("analytics"), req,
                       [this, &path](const BankCall& c) { return m_system.analytics(c, path); });
    }
    const auto it = m_paths.constFind(path);
    // An unknown path gives 404 and a known one with the wrong method 405. The end test comes
    // first because it must not be dereferenced.
    if (it == m_paths.constEnd() || !((get && it->get) || (post && it->post))) {
        const int status = it == m_paths.constEnd() ? 404 : 405;
        // The requested path becomes the log name, cut to 100 characters.
        return respond(path.left(100), req, [status](const BankCall&) {
            BankReply r;
            r.status = status;
            r.contentType = QByteArrayLiteral("text/plain; charset=UTF-8");
            r.body = status == 404 ? QByteArrayLiteral("not found\n") : QByteArrayLiteral("method not allowed\n");
            return r;
        });
    }
    // An empty handler marks a sandbox tool. These need the query string, which respond() does not
    // put into a BankCall, so it is captured here.
    if (!it->handler) {
        const QString query = QString::fromStdString(req.query);
        const QString name = it->name;
        return respond(name, req, [this, &name, &query](const BankCall& c) { return sandboxTool(name, c, query); });
    }
    return respond(it->name, req, it->handler);
}

// Answers for the HttpServer when no handler is to run. The log line names the peer in place of a
// customer and has zero elapsed time; an empty path is logged as "http".
HttpResponse SandboxServer::refused(const QString& peer, const std::string& path, int status, const char* reason)
{
    const QString p = QString::fromStdString(path);
    const bool bank = p.startsWith(QLatin1String("/bank/"));
    if (m_ctx.settings.logRequests)
        m_log.write({bank ? p.mid(6) : p.isEmpty() ? QStringLiteral("http") : p, QStringLiteral("peer:") + peer,
                     QString(), QStringLiteral("%1 %2").arg(status).arg(QLatin1String(reason)), 0});
    // The bank's interfaces answer in their envelope whatever the status, so
    // that a client sees why: a body too large is a malformed field.
    if (bank && status != 408) {
        // Only 503 maps to the busy code. A 413, for example, becomes a bad-request envelope that
        // still travels with status 413.
        const BankReply r = status == 503 ? BankReply::error(BankCodes::kSystemBusy, QStringLiteral("系统繁忙，请稍后再试"))
                                          : BankReply::error(BankCodes::kBadRequest, QStringLiteral("请求字段过长或过多"));
        HttpResponse res;
        res.status = status;
        res.body = r.body.toStdString();
        res.contentType = r.contentType.toStdString();
        return res;
    }
    return HttpResponse::plain(status, std::string(reason) + "\n");
}

bool SandboxServer::bind(const QString& host, int port, const QString& certPath, const QString& keyPath,
                         QString* error)
{
    // An earlier server must be gone before m_tls changes, since respond() reads it for the
    // cookie.
    stop();
    m_tls = !certPath.isEmpty();
    // These values are copied into the limits, so changing them later has no effect until the next
    // bind(); logRequests and sandboxMode are read per request.
    const SandboxSettings& s = m_ctx.settings;
    HttpLimits limits;
    limits.backlog = s.listenBacklog;
    limits.maxConnections = s.maxConnections;
    limits.maxConnectionsPerPeer = s.maxConnectionsPerPeer;
    limits.requestDeadline = std::chrono::seconds(s.requestDeadlineSeconds);
    limits.keepAliveIdle = std::chrono::seconds(s.keepAliveIdleSeconds);
    limits.keepAliveMaxRequests = s.keepAliveMaxRequests;
    limits.workers = s.threads;
    limits.maxQueued = s.maxQueuedRequests;
    m_server = std::make_unique<HttpServer>(
        limits, [this](const HttpRequest& req) { return answer(req); },
        [this](const QString& peer, const std::string& path, int status, const char* reason) {
            return refused(peer, path, status, reason);
        });
    if (!m_server->listen(host, port, certPath, keyPath, error)) {
        // Without a server, a serve() after a failed bind() does nothing.
        m_server.reset();
        m_port = 0;
        return false;
    }
    // Asked of the server and not taken from the argument, because port 0 is resolved only by
    // listening.
    m_port = m_server->port();
    return true;
}

void SandboxServer::serve()
{
    if (m_server)
        m_server->start();
}

// May be called repeatedly or before bind(). Afterwards serve() does nothing until the next
// bind(), while port() keeps its last value.
void SandboxServer::stop()
{
    if (m_server)
        m_server->stop();
    m_server.reset();
}
