/*
 * Plays the phone's side of a payment over HTTP. The journey methods build field lists, call() and
 * callSigned() turn them into form bodies and parse the XML answers, and post() and get() both end
 * in send(). There the session cookie is added, a new one is taken over, and status and body are
 * kept for lastStatus() and lastBody(). The session a phone gets at its first requests is
 * therefore carried into the later ones, so login() comes before calls that need a customer.
 */
#include "sandboxphone.h"

#include "core/net/requestbody.h"
#include "core/security/signencrypt.h"
#include "core/tree/xmltreebuilder.h"

#include <httplib.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <chrono>

SandboxPhone::SandboxPhone(const QString& baseUrl, const QByteArray& signKey, const QString& modulusHex,
                           const QString& deviceId, const QString& caPath)
    : m_base(baseUrl), m_key(signKey), m_modulus(modulusHex), m_device(deviceId),
      m_client(std::make_shared<httplib::Client>(baseUrl.toStdString()))
{
    m_client->set_keep_alive(true);
    m_client->set_tcp_nodelay(true);
    m_client->set_connection_timeout(10, 0);
    m_client->set_read_timeout(30, 0);
    if (!caPath.isEmpty()) {
        m_client->set_ca_cert_path(caPath.toStdString());
        m_client->enable_server_certificate_verification(true);
    }
}

SandboxPhone::~SandboxPhone() = default;

void SandboxPhone::setSourceAddress(const QString& address)
{
    m_client->set_interface(address.toStdString());
}

void SandboxPhone::setKeepAlive(bool on)
{
    m_client->set_keep_alive(on);
}

void SandboxPhone::shareConnectionWith(const SandboxPhone& other)
{
    // The client object itself is shared, so a source address or keep-alive set on one phone from
    // then on holds for both, while session, device and last answer stay separate. The shared
    // pointer keeps the client alive whichever phone goes first.
    m_client = other.m_client;
}

QByteArray SandboxPhone::encode(const Fields& fields, bool leadingAmpersand)
{
    return RequestBody::fromPairs(fields, leadingAmpersand ? RequestBody::Lead::Ampersand : RequestBody::Lead::None)
        .toUtf8();
}

void SandboxPhone::takeCookie(const std::string& setCookie)
{
    // The value runs up to the first semicolon: "TPSESSION=ab12; Path=/" gives "ab12". A cookie of
    // another name does not match and leaves the session as it was.
    static const QRegularExpression re(QStringLiteral("^TPSESSION=([^;]*)"));
    const auto m = re.match(QString::fromStdString(setCookie));
    if (m.hasMatch())
        m_session = m.captured(1);
}

QByteArray SandboxPhone::post(const QString& path, const QByteArray& body, int* status)
{
    return send(true, path, body, status);
}

QByteArray SandboxPhone::get(const QString& path, int* status)
{
    return send(false, path, QByteArray(), status);
}

QByteArray SandboxPhone::send(bool post, const QString& path, const QByteArray& body, int* status)
{
    const auto started = std::chrono::steady_clock::now();
    httplib::Headers headers;
    if (!m_session.isEmpty())
        headers.emplace("Cookie", "TPSESSION=" + m_session.toStdString());
    const auto res = post ? m_client->Post(path.toStdString(), headers, body.toStdString(),
                                           "application/x-www-form-urlencoded")
                          : m_client->Get(path.toStdString(), headers);
    // Both are overwritten when no answer came, so status 0 goes with an empty body and never with
    // the body of an earlier request.
    m_lastStatus = res ? res->status : 0;
    m_lastBody = res ? QByteArray::fromStdString(res->body) : QByteArray();
    if (res && res->has_header("Set-Cookie"))
        takeCookie(res->get_header_value("Set-Cookie"));
    if (status)
        *status = m_lastStatus;
    if (m_observer)
        m_observer(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count(),
                   m_lastStatus);
    return m_lastBody;
}

Node SandboxPhone::call(const QString& interface, const Fields& fields)
{
    Fields all{{QStringLiteral("channelType"), QStringLiteral("8")}};
    all.append(fields);
    const QByteArray answer = post(QStringLiteral("/bank/") + interface, encode(all, false));
    return XmlTreeBuilder::parse(answer).tree;
}

QString SandboxPhone::dayStamp(qint64 ms)
{
    // The conversion is to local time, so the day depends on the machine's time zone: 0 ms gives
    // 19700101 in UTC+8 but 19691231 in UTC-5.
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyyMMdd"));
}

QString SandboxPhone::secondStamp(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString SandboxPhone::sign(const QString& stamp) const
{
    // The signed text is the channel type, a hash sign and the stamp, such as "8#19700101"; it has
    // to change together with the channelType that callSigned() sends.
    return SignEncrypt::stringBy3DesEncoding(QStringLiteral("8#") + stamp, m_key);
}

Node SandboxPhone::callSigned(const QString& interface, const Fields& fields, const QString& stamp,
                              const QString& signData)
{
    // The signature is made from the very stamp that is sent, so a caller's own stamp still gets a
    // matching one; a test that wants a mismatch passes signData. The default day comes from this
    // machine's clock and does not follow a bank whose clock was moved forward.
    const QString t = stamp.isEmpty() ? dayStamp(QDateTime::currentMSecsSinceEpoch()) : stamp;
    Fields all{{QStringLiteral("channelType"), QStringLiteral("8")},
               {QStringLiteral("timeStamp"), t},
               {QStringLiteral("signData"), signData.isEmpty() ? sign(t) : signData},
               {QStringLiteral("deviceID"), m_device}};
    all.append(fields);
    const QByteArray answer = post(QStringLiteral("/bank/") + interface, encode(all, true));
    return XmlTreeBuilder::parse(answer).tree;
}

QString SandboxPhone::pin(const QString& password) const
{
    return SignEncrypt::stringByRsaEncodingWith(password, m_modulus);
}

// The picture has to be fetched first: its answer may bring the session cookie, and the second
// request names that session to read the code. Without a code in the JSON the result is an empty
// string.
QString SandboxPhone::freshVcode()
{
    get(QStringLiteral("/bank/getVcode"));
    const QByteArray body = get(QStringLiteral("/sandbox/vcode?session=") + m_session);
    return QJsonDocument::fromJson(body).object().value(QStringLiteral("vcode")).toString();
}

QString SandboxPhone::lastOtp(const QString& mobile)
{
    const QByteArray body = get(QStringLiteral("/sandbox/sms?mobile=") + mobile);
    const QJsonArray list = QJsonDocument::fromJson(body).object().value(QStringLiteral("messages")).toArray();
    if (list.isEmpty())
        return QString();
    // The last message in the list is used, and from it the first six digits in a row: "code
    // 482913" gives "482913". A text without six digits gives an empty string.
    static const QRegularExpression six(QStringLiteral("(\\d{6})"));
    return six.match(list.last().toObject().value(QStringLiteral("text")).toString()).captured(1);
}

Node SandboxPhone::login(const QString& userId, const QString& password, bool typeRightCode)
{
    QString code = freshVcode();
    // The wrong code must differ from the real one, so a real "2222" turns into "3333" and all
    // others into "2222".
    if (!typeRightCode)
        code = code == QLatin1String("2222") ? QStringLiteral("3333") : QStringLiteral("2222");
    return call(QStringLiteral("newLogin2"), {{QStringLiteral("userId"), userId},
                                              {QStringLiteral("rsaPin"), pin(password)},
                                              {QStringLiteral("vCode"), code},
                                              {QStringLiteral("version"), QStringLiteral("1.23")},
                                              {QStringLiteral("deviceID"), m_device}});
}

// Each step needs the one before: the login makes the session, sendSmsOTP leaves the message that
// lastOtp() reads, and verifyOTP binds the device. A step not answered "000" ends the method with
// false, and a device the login reports as bound skips the SMS part.
bool SandboxPhone::loginAndBind(const QString& userId, const QString& password, const QString& mobile)
{
    const Node answer = login(userId, password);
    if (answer.stringByKey(QStringLiteral("Data/errCode")) != QLatin1String("000"))
        return false;
    if (call(QStringLiteral("queryUserInfo")).stringByKey(QStringLiteral("Data/errCode")) != QLatin1String("000"))
        return false;
    if (answer.stringByKey(QStringLiteral("Data/responseBody/isBind")) == QLatin1String("1"))
        return true;
    if (call(QStringLiteral("sendSmsOTP"), {{QStringLiteral("flag"), QStringLiteral("1")}, {QStringLiteral("ivrNo"), QString()}})
            .stringByKey(QStringLiteral("Data/errCode"))
        != QLatin1String("000"))
        return false;
    const QString otp = lastOtp(mobile);
    return call(QStringLiteral("verifyOTP"), {{QStringLiteral("password"), otp}, {QStringLiteral("deviceID"), m_device}})
               .stringByKey(QStringLiteral("Data/errCode"))
        == QLatin1String("000");
}

Node SandboxPhone::registerAccount(const QString& bankCode, const QString& bankName, const QString& name,
                                   const QString& number)
{
    return callSigned(QStringLiteral("addOrModifyOrDeleteReceiveAccount"),
                      {{QStringLiteral("bankCode"), bankCode}, {QStringLiteral("bankName"), bankName},
                       {QStringLiteral("accountName"), name}, {QStringLiteral("accountNum"), number},
                       {QStringLiteral("flag"), QStringLiteral("0")}});
}

Node SandboxPhone::announce(const QString& accountSeqId, double latitude, double longitude)
{
    // %f writes a point and six decimals whatever the locale, so 22.54 goes out as 22.540000.
    return callSigned(QStringLiteral("sendReceiveRequest"),
                      {{QStringLiteral("accountSeqID"), accountSeqId},
                       {QStringLiteral("longitude"), QString::asprintf("%f", longitude)},
                       {QStringLiteral("latitude"), QString::asprintf("%f", latitude)}});
}

Node SandboxPhone::searchPayees(const QString& amount, double latitude, double longitude)
{
    return call(QStringLiteral("qryRcvAccountListForPayment"),
                {{QStringLiteral("deviceID"), m_device},
                 {QStringLiteral("longitude"), QString::asprintf("%f", longitude)},
                 {QStringLiteral("latitude"), QString::asprintf("%f", latitude)},
                 {QStringLiteral("tranAmt"), amount}});
}

// The candidate is one row of the list from searchPayees(); its reqSeqID, name and account number
// go back unchanged, so the bank can tell which announcement is meant.
Node SandboxPhone::choose(const Node& candidate, const QString& fromAccount, const QString& amount,
                          bool duplicateConfirm)
{
    return call(QStringLiteral("allBankTransfer"),
                {{QStringLiteral("deviceID"), m_device},
                 {QStringLiteral("reqSeqID"), candidate.stringByKey(QStringLiteral("reqSeqID"))},
                 {QStringLiteral("duplicateOrderConfirm"), duplicateConfirm ? QStringLiteral("true") : QStringLiteral("false")},
                 {QStringLiteral("fromAccountNumber"), fromAccount},
                 {QStringLiteral("tranAmt"), amount},
                 {QStringLiteral("accountName"), candidate.stringByKey(QStringLiteral("accountName"))},
                 {QStringLiteral("accountNo"), candidate.stringByKey(QStringLiteral("accountNo"))}});
}

Node SandboxPhone::paymentStatus()
{
    return call(QStringLiteral("qryReceiveConfrimResult"), {{QStringLiteral("deviceID"), m_device}});
}

// No order id is sent: session and device have to lead the bank to the order, which is why two
// phones with the same session can confirm the same one.
Node SandboxPhone::confirmPayment(const QString& withdrawPassword)
{
    return call(QStringLiteral("allBankTransferConfirm"),
                {{QStringLiteral("deviceID"), m_device}, {QStringLiteral("password"), pin(withdrawPassword)}});
}

Node SandboxPhone::incomingOrders()
{
    return callSigned(QStringLiteral("qryReceiveStateResult"));
}

Node SandboxPhone::answerOrder(const QString& orderId, bool accept)
{
    // Status "2" accepts the order and "3" refuses it.
    return callSigned(QStringLiteral("enterReceiveStateResult"),
                      {{QStringLiteral("status"), accept ? QStringLiteral("2") : QStringLiteral("3")},
                       {QStringLiteral("orderID"), orderId}});
}

Node SandboxPhone::balanceOf(const QString& account)
{
    return call(QStringLiteral("qryAccBalance"),
                {{QStringLiteral("accNum"), account}, {QStringLiteral("currType"), QStringLiteral("RMB")}});
}
