/*
 * Carries one request from construction to its single callback. The constructor settles address,
 * answer format and limits. startConnect then answers from the cache, refuses, reads a local file
 * or sends over HTTP. Network bytes gather in one receive buffer under a size limit until
 * onFinished sorts the result; a file fills the same buffer, and both paths meet in deliverAnswer,
 * which parses by data type. Every ending but netForceStop goes through finishWith, which calls
 * the requester back and then lets the manager go on. Tag, headers and file path must be set
 * before startConnect, since some endings call back before it returns.
 */
#include "core/net/connection_parser.h"

#include "core/common/deploymentconfig.h"
#include "core/common/eventlog.h"
#include "core/net/netcontroller.h"
#include "core/net/netlogmasker.h"
#include "core/net/networkaccess.h"
#include "core/net/requestbody.h"
#include "core/security/signencrypt.h"
#include "core/tree/jsontreebuilder.h"
#include "core/tree/xmltreebuilder.h"

#include <QFile>
#include <QNetworkReply>
#include <QTimer>
#include <QVariant>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
// The interface name that marks a request bringing its own address. The constructor compares
// against it and then skips the table, so m_isKnown keeps its default of true and only the address
// itself is checked before sending.
const QString& customUrlType()
{
    static const QString s = QStringLiteral("customUrlType");
    return s;
}

// The error the HTTP client makes of an answer's status; none below 400.
QNetworkReply::NetworkError statusError(int status)
{
    // replyKind compares this result with the reply's own error, so the table has to match Qt's
    // mapping. Statuses without a case fall to the ranges: 502 gives UnknownServerError, 402 gives
    // UnknownContentError and 200 gives NoError.
    switch (status) {
    case 400:
    case 418: return QNetworkReply::ProtocolInvalidOperationError;
    case 401: return QNetworkReply::AuthenticationRequiredError;
    case 403: return QNetworkReply::ContentAccessDenied;
    case 404: return QNetworkReply::ContentNotFoundError;
    case 405: return QNetworkReply::ContentOperationNotPermittedError;
    case 407: return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409: return QNetworkReply::ContentConflictError;
    case 410: return QNetworkReply::ContentGoneError;
    case 500: return QNetworkReply::InternalServerError;
    case 501: return QNetworkReply::OperationNotImplementedError;
    case 503: return QNetworkReply::ServiceUnavailableError;
    default:
        return status > 500 ? QNetworkReply::UnknownServerError
                            : status >= 400 ? QNetworkReply::UnknownContentError : QNetworkReply::NoError;
    }
}

// How a finished reply is read. One that carries an HTTP status is an
// answer, whatever the status: the head is not examined and an error page
// is read like any other body. A body that arrived but does not decode
// (compressed data that is corrupt, or expands past the client's guard) is
// an answer that cannot be read. Everything else (connection, TLS, proxy, a
// cut transfer, a refused redirect) is a failure of the transport.
enum class ReplyKind { Answer, Undecodable, TransportFailure };

// Tells a server's error page from a broken transfer by asking whether the reply's error is just
// what its status would cause. Status 404 with ContentNotFoundError is an answer; status 200 with
// a connection error is a transport failure, because 200 maps to NoError.
ReplyKind replyKind(QNetworkReply* reply)
{
    const QNetworkReply::NetworkError e = reply->error();
    if (e == QNetworkReply::NoError)
        return ReplyKind::Answer;
    // Without a status no HTTP answer head came in, so the error can only belong to the transport.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return ReplyKind::TransportFailure;
    // Must come before the UnknownContentError test below. A 402 answer carries that same error
    // through its status and is readable, while a 200 answer with it failed in decoding.
    if (e == statusError(status.toInt()))
        return ReplyKind::Answer;
    // The client reports a body it cannot decode with this error of its own.
    if (e == QNetworkReply::UnknownContentError)
        return ReplyKind::Undecodable;
    return ReplyKind::TransportFailure;
}

// Only addresses the HTTP client sends over the network: a table entry that
// is missing, or an address of another kind (a local file, say), goes nowhere.
bool isSendableAddress(const QUrl& url)
{
    return url.isValid() && !url.host().isEmpty() && (url.scheme() == u"http" || url.scheme() == u"https");
}

QString stateName(int netState)
{
    // Success has no text here because reportAnswer shows the answer's code in that case; it would
    // fall to the empty default.
    switch (netState) {
    case Connection_Parser::TransportFailure: return QStringLiteral("网络失败");
    case Connection_Parser::TimeLimit: return QStringLiteral("超时");
    case Connection_Parser::ParseFailure: return QStringLiteral("解析失败");
    case Connection_Parser::Stopped: return QStringLiteral("已停止");
    case Connection_Parser::UnreadFormat: return QStringLiteral("格式未知");
    case Connection_Parser::RawAnswer: return QStringLiteral("原始数据");
    default: return {};
    }
}

// The answer as the simulator's log shows it: the envelope's code, or the
// network state when there is no tree to read.
void reportAnswer(const QString& urlType, const Node& data, int netState, qint64 ms, bool cached)
{
    QString code;
    if (netState == Connection_Parser::Success) {
        // Only a Success carries a tree worth searching. The two spellings of the envelope are
        // tried in turn, and a tree with neither is logged as having no errCode.
        code = data.stringByKey(QStringLiteral("Data/errCode"));
        if (code.isEmpty())
            code = data.stringByKey(QStringLiteral("data/errCode"));
    }
    QString what = netState == Connection_Parser::Success ? (code.isEmpty() ? QStringLiteral("无 errCode") : code)
                                                          : stateName(netState);
    if (cached)
        what += QStringLiteral(", 缓存");
    EventLog::report(EventLog::Kind::Answer, QStringLiteral("应答 %1: %2 (%3 ms)").arg(urlType, what).arg(ms),
                     {{QStringLiteral("interface"), urlType},
                      {QStringLiteral("netState"), netState},
                      {QStringLiteral("code"), code},
                      {QStringLiteral("ms"), double(ms)},
                      {QStringLiteral("cached"), cached}});
}

void reportNotSent(const QString& urlType, const QString& why)
{
    EventLog::report(EventLog::Kind::Request, QStringLiteral("未发送 %1: %2").arg(urlType, why),
                     {{QStringLiteral("interface"), urlType}, {QStringLiteral("sent"), false}, {QStringLiteral("reason"), why}});
}
} // namespace

Connection_Parser::Connection_Parser(int connectID, const QString& urlType, bool isCustomUrl,
                                     const QString& bodyString, Connection_Parser_Delegate* callBack,
                                     NetController* netShare, QObject* parent)
    : Connection_Parser(connectID, urlType, isCustomUrl, bodyString, callBack, netShare,
                        CreationLog::NameAndRequest, parent)
{
}

Connection_Parser::Connection_Parser(int connectID, const QString& urlType, bool isCustomUrl,
                                     const QString& bodyString, Connection_Parser_Delegate* callBack,
                                     NetController* netShare, CreationLog creationLog, QObject* parent)
    : QObject(parent)
    , m_netShare(netShare)
    , m_connectID(connectID)
    , m_urlType(urlType)
    , m_isCustomUrl(isCustomUrl)
    , m_callBackDelegate(callBack)
{
    // The QPointer turns null when the requester is destroyed. The separate flag is needed to tell
    // that case from a delegate that was no QObject to begin with; such a delegate cannot be
    // tracked and must outlive the exchange.
    if (auto* object = dynamic_cast<QObject*>(callBack)) {
        m_requester = object;
        m_requesterIsObject = true;
    }
    // Without a manager the current table and its default data type stand in, so the exchange can
    // still run, only without cache and log.
    const InterfaceTable table = m_netShare ? m_netShare->interfaceTable() : InterfaceTable::current();
    const int defaultType = m_netShare ? m_netShare->dataType() : table.defaultDataType();
    if (urlType == customUrlType()) {
        m_urlString = bodyString;
        m_hasBody = false;
        m_dataType = defaultType;
    } else {
        m_bodyString = bodyString;
        m_urlDictionary = table.resolve(urlType, isCustomUrl);
        m_urlString = m_urlDictionary.urlString;
        m_isKnown = m_urlDictionary.known;
        m_dataType = m_urlDictionary.dataType;
        // -1 in the table leaves the format open. With -1 there and 1 as the manager's type,
        // deliverAnswer reads JSON.
        if (m_dataType == -1)
            m_dataType = defaultType;
    }
    // A day is "never" for a phone request and keeps the timer's milliseconds in range.
    m_requestTimeout = qBound(0, table.requestTimeout(), kMaxRequestTimeoutSeconds);
    // Read once here, so the same limit holds for the announced length, the arriving bytes and a
    // local file throughout the exchange.
    m_maxAnswerBytes = DeploymentConfig::current().maxAnswerBytes;
    log(QStringLiteral("初始化\t请求——解析类__urlType:%1\n").arg(m_urlType));
    // Address and body are masked before they reach the log, and the masking is skipped while the
    // log is off.
    if (creationLog == CreationLog::NameAndRequest && isLogging())
        log(QStringLiteral("请求的url是:%1\n发送的body是:%2\n")
                .arg(NetLogMasker::maskBody(m_urlString), NetLogMasker::maskBody(m_bodyString)));
}

Connection_Parser::~Connection_Parser()
{
    log(QStringLiteral("请求——解析类\t释放__urlType:%1\n").arg(m_urlType));
    stopTimer();
    if (m_connection) {
        // Disconnecting comes before abort(), because abort() emits finished() and would otherwise
        // call onFinished on an object being destroyed.
        m_connection->disconnect(this);
        m_connection->abort();
        m_connection->deleteLater();
    }
}

void Connection_Parser::setFilePath(const QString& filePath)
{
    // A set path makes startConnect skip the address and reachability checks. The URL stored next
    // is only what urlString() shows; readFile opens m_filePath.
    m_filePath = filePath;
    m_urlString = QUrl::fromLocalFile(filePath).toString();
}

// Masking and printing whole answers is costly; done only when the log is on.
bool Connection_Parser::isLogging() const
{
    return m_netShare && m_netShare->isLog();
}

void Connection_Parser::log(const QString& text) const
{
    if (m_netShare)
        m_netShare->netLog(text);
}

QString Connection_Parser::logText(LogEvent event, const QString& detail) const
{
    // Only CacheAnswer uses detail. The switch has no default, so a compiler that checks enum
    // switches can point out an event added without a text.
    switch (event) {
    case LogEvent::CacheAnswer:
        return QStringLiteral("接口%1缓存的数据是:%2\n").arg(m_urlType, detail);
    case LogEvent::TransportFailure:
        return QStringLiteral("接口%1请求网络出现问题\n").arg(m_urlType);
    case LogEvent::TimeLimit:
        return QStringLiteral("接口%1请求网络连接超时\n").arg(m_urlType);
    case LogEvent::Stopped:
        return QStringLiteral("接口%1请求停止\n").arg(m_urlType);
    case LogEvent::AnswerTooLarge:
        return QStringLiteral("接口%1返回的数据过大！\n").arg(m_urlType);
    case LogEvent::Undecodable:
        return QStringLiteral("接口%1返回的数据无法解码！\n").arg(m_urlType);
    }
    return {};
}

void Connection_Parser::logEvent(LogEvent event, const QString& detail) const
{
    if (isLogging())
        log(logText(event, detail));
}

Node Connection_Parser::parseFailureData() const
{
    // unreadableAnswer calls this after stop(), which leaves the buffer alone. The parse failures
    // in deliverAnswer build their bytes themselves, so a class that changes the form of failure
    // data has to override both.
    return Node::bytes(m_receiveBuffer);
}

QString Connection_Parser::missingKeyFor(const QString& body)
{
    // Only pairs with an empty value count, and the first hit in body order wins. A body
    // "rsaPin=&a=1" gives "rsaModulus" when no modulus is configured; with a modulus present the
    // same empty value passes.
    const QList<RequestBody::Pair> pairs = RequestBody::parse(body);
    for (const RequestBody::Pair& p : pairs) {
        if (!p.second.isEmpty())
            continue;
        if (p.first == u"signData" && !SignEncrypt::hasKey())
            return QStringLiteral("signKey");
        if ((p.first == u"rsaPin" || p.first == u"password") && !SignEncrypt::hasRsaModulus())
            return QStringLiteral("rsaModulus");
    }
    return {};
}

void Connection_Parser::stopTimer()
{
    if (m_timer && m_timer->isActive())
        m_timer->stop();
    m_timerFired = true;
}

void Connection_Parser::startConnect()
{
    if (m_isConnect)
        return;
    // Set before anything else and not cleared again, so a second call does nothing, even one made
    // from within the callback of a cached answer.
    m_isConnect = true;
    m_clock.start();

    // The cache is asked before all checks, so a stored answer is delivered even when the phone is
    // offline. The callback then runs inside startConnect.
    if (m_netShare && m_netShare->hasCacheData(m_urlType)) {
        m_isExit = true;
        const Node cached = m_netShare->cacheData(m_urlType);
        if (isLogging())
            logEvent(LogEvent::CacheAnswer, QString::fromUtf8(NetLogMasker::maskTree(cached).toJsonText(true)));
        finishWith(cached, Success);
        return;
    }

    // A name the table does not hold has no address to go to; its body
    // (a PIN block, say) must not leave the phone for whatever is there.
    if (m_filePath.isEmpty() && !(m_isKnown && isSendableAddress(QUrl(m_urlString)))) {
        reportNotSent(m_urlType, m_isKnown ? QStringLiteral("地址无效") : QStringLiteral("接口表中没有"));
        failWithoutSending(m_isKnown ? QStringLiteral("request %1 not sent: its address is not an http(s) address")
                                           .arg(m_urlType)
                                     : QStringLiteral("request %1 not sent: the interface table does not hold it")
                                           .arg(m_urlType));
        return;
    }

    // A body whose signature or PIN block came out empty for want of a key
    // would be refused by the server anyway; say why and send nothing.
    const QString missing = m_hasBody ? missingKeyFor(m_bodyString) : QString();
    // Runs for a local file too, as long as the request has a body; only a request under the
    // custom name skips it.
    if (!missing.isEmpty()) {
        reportNotSent(m_urlType, QStringLiteral("缺少 %1").arg(missing));
        failWithoutSending(
            QStringLiteral("the deployment configuration has no %1; request %2 not sent").arg(missing, m_urlType));
        return;
    }

    if (m_filePath.isEmpty() && !NetworkAccess::isReachable()) {
        // The phone is offline: the transport fails without trying.
        reportNotSent(m_urlType, QStringLiteral("无网络"));
        failWithoutSending({});
        return;
    }

    m_receiveBuffer.clear();
    if (!m_filePath.isEmpty()) {
        m_isExit = true;   // no transport to cancel
        // Reading waits for the event loop, so the callback comes after startConnect has returned,
        // as with a network answer. Having this as context drops the call if the exchange is
        // deleted first.
        QTimer::singleShot(0, this, &Connection_Parser::readFile);
        return;
    }

    QNetworkRequest request = NetworkAccess::request(QUrl(m_urlString));
    for (auto it = m_httpHeadDictionary.cbegin(); it != m_httpHeadDictionary.cend(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    QNetworkAccessManager& manager = NetworkAccess::manager();
    if (m_hasBody) {
        // The caller's headers are already in the request, so a Content-Type given there wins over
        // the form default.
        if (!request.hasRawHeader("Content-Type"))
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        m_connection = manager.post(request, m_bodyString.toUtf8());
    } else {
        m_connection = manager.get(request);
    }
    // Read as it comes, so that the limit on the answer bounds what is held.
    m_connection->setReadBufferSize(kReadChunkBytes);
    EventLog::report(EventLog::Kind::Request, QStringLiteral("发送请求 %1").arg(m_urlType),
                     {{QStringLiteral("interface"), m_urlType}, {QStringLiteral("sent"), true}});
    connect(m_connection, &QNetworkReply::metaDataChanged, this, &Connection_Parser::onMetaDataChanged);
    connect(m_connection, &QNetworkReply::readyRead, this, &Connection_Parser::onReadyRead);
    connect(m_connection, &QNetworkReply::finished, this, &Connection_Parser::onFinished);

    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, &Connection_Parser::onTimeLimit);
    }
    // The limit covers the whole exchange and is not restarted by arriving data, so a slow
    // download is cut off too. The longest value, 86400 s, is 86400000 ms and fits an int; 0 fires
    // on the next pass of the event loop.
    m_timer->start(std::chrono::seconds(qMax(0, m_requestTimeout)));
    m_timerFired = false;
}

void Connection_Parser::failWithoutSending(const QString& why)
{
    // An empty reason, as in the offline case, keeps standard error quiet; the requester gets the
    // same TransportFailure either way.
    if (!why.isEmpty()) {
        const QByteArray line = (u"tumopay: "_s + why + u'\n').toUtf8();
        fwrite(line.constData(), 1, size_t(line.size()), stderr);
    }
    m_isExit = true;
    logEvent(LogEvent::TransportFailure);
    finishWith(Node(), TransportFailure);
}

void Connection_Parser::onMetaDataChanged()
{
    if (!m_connection || m_isStopped)
        return;
    // Refuses early when the announced length is over the limit; exactly the limit is accepted. A
    // missing or unreadable length leaves ok false, and takeAvailable does the counting instead.
    bool ok = false;
    const qint64 announced = m_connection->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    if (ok && announced > m_maxAnswerBytes)
        answerTooLarge();
}

bool Connection_Parser::takeAvailable()
{
    if (!m_connection->isOpen())
        return true;   // aborted: nothing more to read
    // Compares with the room left before reading, so the buffer does not grow past the limit. With
    // a limit of 1000 and 900 bytes held, 100 more are taken and 101 end the exchange.
    if (m_connection->bytesAvailable() > m_maxAnswerBytes - m_receiveBuffer.size()) {
        answerTooLarge();
        return false;
    }
    m_receiveBuffer += m_connection->readAll();
    return true;
}

void Connection_Parser::answerTooLarge()
{
    unreadableAnswer(LogEvent::AnswerTooLarge,
                     QStringLiteral("the answer of %1 is larger than %2 bytes").arg(m_urlType).arg(m_maxAnswerBytes));
}

void Connection_Parser::unreadableAnswer(LogEvent event, const QString& why)
{
    const QByteArray line = (u"tumopay: "_s + why + u"; reading stopped\n"_s).toUtf8();
    fwrite(line.constData(), 1, size_t(line.size()), stderr);
    logEvent(event);
    // Stopping first detaches the reply, so no further signal comes in while the requester handles
    // the failure. The bytes read so far are still in the buffer and go along.
    stop();
    finishWith(parseFailureData(), ParseFailure);
}

void Connection_Parser::onReadyRead()
{
    // The result can be ignored here: on false the exchange has already ended and called back.
    if (m_connection && !m_isStopped)
        takeAvailable();
}

void Connection_Parser::onFinished()
{
    QNetworkReply* reply = m_connection;
    if (!reply || m_isStopped)
        return;
    // Bytes may still be waiting when the transfer ends, so they are taken before the reply is
    // judged. On false the callback has already run and nothing more may be done.
    if (!takeAvailable())
        return;
    switch (replyKind(reply)) {
    case ReplyKind::Answer:
        break;
    case ReplyKind::Undecodable:
        unreadableAnswer(LogEvent::Undecodable,
                         QStringLiteral("the answer of %1 could not be decoded (%2)").arg(m_urlType, reply->errorString()));
        return;
    case ReplyKind::TransportFailure:
        stopTimer();
        logEvent(LogEvent::TransportFailure);
        stop();
        finishWith(Node(), TransportFailure);
        return;
    }
    // The reply is let go before delivery, so a stop() during the callback finds nothing to abort.
    // Deletion is deferred because this runs inside the reply's own signal.
    reply->disconnect(this);
    reply->deleteLater();
    m_connection = nullptr;
    deliverAnswer();
}

void Connection_Parser::readFile()
{
    if (m_isStopped)
        return;
    QFile f(m_filePath);
    if (!f.open(QIODevice::ReadOnly)) {
        logEvent(LogEvent::TransportFailure);
        finishWith(Node(), TransportFailure);
        return;
    }
    // Reads at most the limit, and anything left over means the file is too large: with a limit of
    // 1000, a file of 1000 bytes passes and one of 1001 does not.
    m_receiveBuffer = f.read(m_maxAnswerBytes);
    if (!f.atEnd()) {
        answerTooLarge();
        return;
    }
    deliverAnswer();
}

void Connection_Parser::deliverAnswer()
{
    // The time limit covers the transfer only; stopping it here keeps a long parse or callback
    // from being followed by a timeout.
    stopTimer();
    if (isLogging())
        log(QStringLiteral("接口%1请求输出数据:%2\n")
                .arg(m_urlType, NetLogMasker::maskText(QString::fromUtf8(m_receiveBuffer))));
    // This flag outranks the data type: the bytes go out unparsed as RawAnswer, even if the table
    // also names a format.
    if (m_urlDictionary.noParser) {
        finishWith(Node::bytes(m_receiveBuffer), RawAnswer);
        return;
    }
    switch (m_dataType) {
    case 1: {
        const ParsedTree parsed = JsonTreeBuilder::parse(m_receiveBuffer);
        if (parsed.ok()) {
            if (isLogging())
                log(QStringLiteral("接口%1解析后的json数据是:%2\n")
                        .arg(m_urlType, QString::fromUtf8(NetLogMasker::maskTree(parsed.tree).toJsonText(true))));
            finishWith(parsed.tree, Success);
        } else {
            log(QStringLiteral("接口%1返回的json数据解析错误！\n").arg(m_urlType));
            finishWith(Node::bytes(m_receiveBuffer), ParseFailure);
        }
        return;
    }
    case 0: {
        const ParsedTree parsed = XmlTreeBuilder::parse(m_receiveBuffer);
        if (parsed.ok()) {
            if (isLogging())
                log(QStringLiteral("接口%1返回的xml数据解析成功,数据是:%2\n")
                        .arg(m_urlType, QString::fromUtf8(NetLogMasker::maskTree(parsed.tree).toJsonText(true))));
            // Stored before finishWith, so the tree is already with the manager when the callback
            // runs and the next request starts. Only the XML branch applies the caching rule.
            applyCachingRule(parsed.tree);
            finishWith(parsed.tree, Success);
        } else {
            log(QStringLiteral("接口%1返回的xml数据解析错误！\n").arg(m_urlType));
            finishWith(Node::bytes(m_receiveBuffer), ParseFailure);
        }
        return;
    }
    default:
        log(QStringLiteral("接口%1请求返回其他数据！\n").arg(m_urlType));
        finishWith(Node::bytes(m_receiveBuffer), UnreadFormat);
    }
}

void Connection_Parser::applyCachingRule(const Node& root)
{
    if (!m_netShare)
        return;
    // The rule is either "YES" or "key=value", split at the first '='. For "state=1" the tree is
    // kept when its value under "state" is a text equal to "1"; for "a=b=c" the text must be
    // "b=c". Any other rule stores nothing.
    const QString rule = m_urlDictionary.cache;
    bool cache = rule == u"YES";
    if (!cache && rule.contains(u'=')) {
        const qsizetype eq = rule.indexOf(u'=');
        const Node entry = root.value(rule.left(eq));
        cache = entry.isText() && entry.toText() == rule.mid(eq + 1);
    }
    if (cache)
        m_netShare->setCacheData(m_urlType, root);
}

void Connection_Parser::onTimeLimit()
{
    // A timeout that arrives after the callback or after stop() must not end the exchange a second
    // time.
    if (m_isOver || m_isStopped)
        return;
    logEvent(LogEvent::TimeLimit);
    m_timerFired = true;
    stop();
    finishWith(Node(), TimeLimit);
}

void Connection_Parser::stop()
{
    // Leaves m_isOver alone, so callers that owe the requester an answer follow with finishWith. A
    // repeated call only logs again, as the connection is already cleared. The reply is
    // disconnected before abort(), whose finished() signal would otherwise reach onFinished.
    logEvent(LogEvent::Stopped);
    stopTimer();
    m_isStopped = true;
    if (!m_isExit && m_connection) {
        QNetworkReply* reply = m_connection;
        m_connection = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void Connection_Parser::netForceStop(int)
{
    // Only delivers the state: transport and timer are left running and the manager is not told.
    // Later results of this exchange no longer reach the requester, because m_isOver is set.
    callBackWithConnectID(m_connectID, Node(), Stopped);
}

void Connection_Parser::finishWith(const Node& data, int netState)
{
    // Reported once, before the callback sets m_isOver. Success with m_isExit and no file path can
    // only come from the cache, which is how the cached flag is derived; the time is 0 if
    // startConnect did not run.
    if (!m_isOver)
        reportAnswer(m_urlType, data, netState, m_clock.isValid() ? m_clock.elapsed() : 0,
                     m_netShare && m_isExit && m_filePath.isEmpty() && netState == Success);
    callBackWithConnectID(m_connectID, data, netState);
    // The callback may have removed this exchange; the manager only defers
    // its deletion, so the call below is safe either way.
    if (m_netShare)
        m_netShare->startNewConnectAndRemoveOld(m_tag);
}

void Connection_Parser::callBackWithConnectID(int connectID, const Node& data, int netState)
{
    if (m_isOver)
        return;
    // Set before the delegate is called, so a callback that leads back here delivers nothing
    // twice. It is also set when no one is left to call, which makes the exchange count as over.
    m_isOver = true;
    if (!m_callBackDelegate)
        return;
    // A tracked requester that is null has been destroyed. One that still exists can refuse the
    // callback by setting the property; if it is not set, toBool() gives false and the callback
    // goes through.
    if (m_requesterIsObject && (!m_requester || m_requester->property("tumopayClosing").toBool()))
        return;   // the requesting screen is gone
    m_callBackDelegate->callBackWithConnectID(connectID, data, netState);
}
