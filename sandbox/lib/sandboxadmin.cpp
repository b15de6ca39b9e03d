/*
 * Carries out the administration commands and collects their results as lines of text. Customers,
 * bindings, collected data and feedback go through SandboxBank::openDatabase and need no running
 * bank; that call creates the database, and seeds it if the settings ask for that, even for a
 * listing. SMS texts, picture codes and session expiry go through callJson, which finds the bank's
 * address in the server.json of the same state folder. error may be null, out may not.
 */
#include "sandbox/lib/sandboxadmin.h"

#include "sandbox/lib/collectstore.h"
#include "sandbox/lib/customerstore.h"
#include "sandbox/lib/moneytext.h"
#include "sandbox/lib/sandboxbank.h"
#include "sandbox/lib/sandboxclock.h"
#include "sandbox/lib/sandboxdatabase.h"
#include "sandbox/lib/sqlstatement.h"

#include <httplib.h>

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

// Each customer's accounts share one field, as number(balance) items joined by spaces; a customer
// without accounts ends in an empty field.
bool SandboxAdmin::listCustomers(QStringList* out, QString* error)
{
    SandboxDatabase db;
    if (!SandboxBank::openDatabase(m_settings, db, error))
        return false;
    CustomerStore store(db);
    for (const CustomerRecord& c : store.all()) {
        QStringList accounts;
        for (const AccountRecord& a : store.accountsOf(c.id))
            accounts.append(QStringLiteral("%1(%2)").arg(a.accountNo, MoneyText::format(a.balanceFen)));
        // One arg() call fills all eight places in a single pass, so a percent sign in a name is
        // not taken for a marker.
        out->append(QStringLiteral("%1\t%2\t%3\tisBank=%4 isTolmarUser=%5 userType=%6 isSetTool=%7\t%8")
                        .arg(c.userId, c.name, c.mobile, c.isBank, c.isTolmar, c.userType, c.isSetTool,
                             accounts.join(u' ')));
    }
    return true;
}

bool SandboxAdmin::addCustomer(const NewCustomer& n, const QByteArray& password, const QByteArray& withdrawPassword,
                               QStringList* out, QString* error)
{
    // The input is checked before the database is opened, so a refused call creates no state
    // folder.
    if (n.userId.isEmpty() || n.name.isEmpty() || n.mobile.isEmpty() || password.isEmpty()) {
        if (error)
            *error = QStringLiteral("a customer needs --user, --name, --mobile and a login password");
        return false;
    }
    std::optional<qint64> balance = MoneyText::parseFen(n.balance);
    // The balance matters only when an account number is given. This check is also what lets
    // *balance be read below, for parseFen() may return nothing.
    if (!n.accountNo.isEmpty() && (!balance || withdrawPassword.isEmpty())) {
        if (error)
            *error = QStringLiteral("an account needs a balance like 100.00 and a withdrawal password");
        return false;
    }
    SandboxDatabase db;
    if (!SandboxBank::openDatabase(m_settings, db, error))
        return false;
    CustomerStore store(db);
    CustomerRecord c;
    c.userId = n.userId;
    c.name = n.name;
    c.mobile = n.mobile;
    c.isBank = n.isBank;
    c.isTolmar = n.isTolmar;
    c.userType = n.userType;
    c.isSetTool = n.isSetTool;
    const auto id = store.addCustomer(c, password, m_settings.passwordHashIterations, SandboxClock().nowMs(), error);
    if (!id)
        return false;
    out->append(QStringLiteral("added customer %1").arg(n.userId));
    if (!n.accountNo.isEmpty()) {
        AccountRecord a;
        a.accountNo = n.accountNo;
        a.customerId = *id;
        a.holderName = n.name;
        a.alias = n.alias;
        a.openBank = n.openBank.isEmpty() ? QStringLiteral("Norvane银行") : n.openBank;
        a.balanceFen = *balance;
        if (!store.addAccount(a, withdrawPassword, m_settings.passwordHashIterations, error))
            return false;
        out->append(QStringLiteral("added account %1 with %2").arg(n.accountNo, MoneyText::format(*balance)));
    }
    return true;
}

// The binding is stored under the customer's numeric id, so userId is looked up first; an unknown
// customer and an empty device id give the same message.
bool SandboxAdmin::bindDevice(const QString& userId, const QString& deviceId, QStringList* out, QString* error)
{
    SandboxDatabase db;
    if (!SandboxBank::openDatabase(m_settings, db, error))
        return false;
    CustomerStore store(db);
    const auto c = store.byUserId(userId);
    if (!c || deviceId.isEmpty()) {
        if (error)
            *error = QStringLiteral("no customer %1, or no device given").arg(userId);
        return false;
    }
    if (!store.bind(c->id, deviceId, SandboxClock().nowMs())) {
        if (error)
            *error = QStringLiteral("cannot store the binding");
        return false;
    }
    out->append(QStringLiteral("bound %1 to %2").arg(userId, deviceId));
    return true;
}

bool SandboxAdmin::getJson(const QString& pathAndQuery, QByteArray* body, QString* error)
{
    return callJson(false, pathAndQuery, body, error);
}

bool SandboxAdmin::postJson(const QString& pathAndQuery, QByteArray* body, QString* error)
{
    return callJson(true, pathAndQuery, body, error);
}

// Both request kinds share this path: look up the address, call, and accept only status 200. body
// is written on success alone, so after a failure the caller's buffer is as it was.
bool SandboxAdmin::callJson(bool post, const QString& pathAndQuery, QByteArray* body, QString* error)
{
    QString ca;
    const QString base = SandboxBank::runningBaseUrl(QDir(m_settings.stateDir).absolutePath(), &ca);
    if (base.isEmpty()) {
        if (error)
            *error = QStringLiteral("no sandbox bank is running on %1").arg(m_settings.stateDir);
        return false;
    }
    httplib::Client client(base.toStdString());
    // The CA path is empty when the bank serves plain HTTP. With TLS the client needs it, because
    // the bank's certificate comes from its own CA and not from one the system knows.
    if (!ca.isEmpty())
        client.set_ca_cert_path(ca.toLocal8Bit().constData());
    client.set_connection_timeout(5, 0);
    client.set_read_timeout(10, 0);
    const auto res = post ? client.Post(pathAndQuery.toStdString(), std::string(), "application/x-www-form-urlencoded")
                          : client.Get(pathAndQuery.toStdString());
    if (!res || res->status != 200) {
        // A null res means that no answer came at all, so the status may be read only in the other
        // case.
        if (error)
            *error = res ? QStringLiteral("the sandbox bank answered %1").arg(res->status)
                         : QStringLiteral("cannot reach the sandbox bank at %1").arg(base);
        return false;
    }
    *body = QByteArray::fromStdString(res->body);
    return true;
}

bool SandboxAdmin::sms(const QString& mobile, QStringList* out, QString* error)
{
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("mobile"), mobile);
    QByteArray body;
    if (!getJson(QStringLiteral("/sandbox/sms?") + q.toString(QUrl::FullyEncoded), &body, error))
        return false;
    // A body that is not the expected JSON reads as an empty list and ends in the "no messages"
    // line, not in an error.
    const QJsonArray list = QJsonDocument::fromJson(body).object().value(QStringLiteral("messages")).toArray();
    for (const QJsonValue v : list) {
        const QJsonObject m = v.toObject();
        out->append(QStringLiteral("%1\t%2")
                        .arg(QDateTime::fromMSecsSinceEpoch(qint64(m.value(QStringLiteral("sentAt")).toDouble()))
                                 .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                             m.value(QStringLiteral("text")).toString()));
    }
    if (list.isEmpty())
        out->append(QStringLiteral("no messages for %1").arg(mobile));
    return true;
}

bool SandboxAdmin::vcode(const QString& session, QStringList* out, QString* error)
{
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("session"), session);
    QByteArray body;
    if (!getJson(QStringLiteral("/sandbox/vcode?") + q.toString(QUrl::FullyEncoded), &body, error))
        return false;
    const QString code = QJsonDocument::fromJson(body).object().value(QStringLiteral("vcode")).toString();
    if (code.isEmpty()) {
        if (error)
            *error = QStringLiteral("no picture code for this session");
        return false;
    }
    out->append(code);
    return true;
}

bool SandboxAdmin::expireSessions(const QString& userId, const QString& session, bool all, QStringList* out,
                                  QString* error)
{
    // Only one selector is sent: all wins over a session, a session over a user. With none given
    // the call is refused before it reaches the bank.
    QUrlQuery q;
    if (all)
        q.addQueryItem(QStringLiteral("all"), QStringLiteral("1"));
    else if (!session.isEmpty())
        q.addQueryItem(QStringLiteral("session"), session);
    else if (!userId.isEmpty())
        q.addQueryItem(QStringLiteral("user"), userId);
    else {
        if (error)
            *error = QStringLiteral("sessions expire needs --user U, --session S or --all");
        return false;
    }
    QByteArray body;
    if (!postJson(QStringLiteral("/sandbox/expire?") + q.toString(QUrl::FullyEncoded), &body, error))
        return false;
    const int ended = QJsonDocument::fromJson(body).object().value(QStringLiteral("expired")).toInt();
    const QString whose = all ? QStringLiteral("of every customer")
                              : !session.isEmpty() ? QStringLiteral("named %1").arg(printable(session))
                                                   : QStringLiteral("of %1").arg(printable(userId));
    // whose goes in last, so a percent sign in a session or user id is not replaced by the count.
    out->append(QStringLiteral("expired %1 session(s) %2; the next logged-in request answers 400").arg(ended).arg(whose));
    return true;
}

namespace {
// Times are kept as UTC milliseconds and shown in the local time zone of whoever runs the command.
QString timeText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

// name=value pairs, tab-separated; an empty value shows as nothing after "=".
// What a phone sent is shown on one line, its control characters escaped.
static QString fieldsText(const CollectStore::Fields& fields)
{
    QStringList parts;
    for (const auto& f : fields)
        parts.append(SandboxAdmin::printable(f.first) + u'=' + SandboxAdmin::printable(f.second));
    // A tab inside a value has become \t by now, so a real tab always parts two pairs.
    return parts.join(u'\t');
}

bool SandboxAdmin::listCollected(const QString& deviceId, QStringList* out, QString* error)
{
    SandboxDatabase db;
    if (!SandboxBank::openDatabase(m_settings, db, error))
        return false;
    const CollectStore store(db);
    const QList<CollectStore::Device> devices = store.devices(deviceId);
    out->append(QStringLiteral("basic information: %1 device(s)").arg(devices.size()));
    for (const CollectStore::Device& d : devices)
        out->append(QStringLiteral("%1\treceived=%2\tfirst=%3\tlast=%4")
                        .arg(fieldsText(d.fields))
                        .arg(d.receivedCount)
                        .arg(timeText(d.firstReceivedMs), timeText(d.lastReceivedMs)));
    const QList<CollectStore::Action> actions = store.actions(deviceId);
    // Counts distinct batches: records from batches 7, 7 and 9 give "3 record(s) in 2 batch(es)".
    QSet<qint64> batches;
    for (const CollectStore::Action& a : actions)
        batches.insert(a.batchId);
    out->append(QStringLiteral("actions: %1 record(s) in %2 batch(es)").arg(actions.size()).arg(batches.size()));
    for (const CollectStore::Action& a : actions)
        out->append(QStringLiteral("batch=%1\treceived=%2\t%3").arg(a.batchId).arg(timeText(a.receivedMs), fieldsText(a.fields)));
    return true;
}

// Differs from RequestLog::escaped in that spaces and empty text stay as they are. A backslash is
// doubled, so a typed \n of two characters shows as \\n and cannot be mistaken for a line break.
// An escape character (0x1B) becomes \x1b, and U+2028, whose four digits exceed the minimum width
// of two, becomes \x2028.
QString SandboxAdmin::printable(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n')
            out += QStringLiteral("\\n");
        else if (u == u'\t')
            out += QStringLiteral("\\t");
        else if (u == u'\\')
            out += QStringLiteral("\\\\");
        else if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

bool SandboxAdmin::listFeedback(QStringList* out, QString* error)
{
    SandboxDatabase db;
    if (!SandboxBank::openDatabase(m_settings, db, error))
        return false;
    auto c = db.acquire();
    if (!c) {
        if (error)
            *error = QStringLiteral("cannot open the database");
        return false;
    }
    // Declared after the lease, so the statement is gone before the connection returns to the
    // pool. The column numbers below follow this list from 0: time, type, then six text columns.
    SqlStatement q = c->prepare("SELECT received_at, type, sname, sex, mobile, email, city, summary FROM feedback ORDER BY id");
    int rows = 0;
    while (q.next()) {
        static const QStringList kTypes = {QStringLiteral("投诉"), QStringLiteral("咨询"), QStringLiteral("建议")};
        const QString type = q.text(1);
        // Stored types count from 1: "1" gives index 0 and 投诉, while "4" gives index 3, past the
        // list, and is shown as stored. Text that is no number gives 0, hence index -1.
        const int index = type.toInt() - 1;
        QStringList fields{QDateTime::fromMSecsSinceEpoch(q.int64(0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                           index >= 0 && index < kTypes.size() ? kTypes.at(index) : type};
        for (int column = 2; column <= 7; ++column)
            fields.append(printable(q.text(column)));
        out->append(fields.join(u'\t'));
        ++rows;
    }
    // next() returns false both at the end and on an error; only ok() tells a finished list from a
    // broken one. Rows appended before an error stay in out.
    if (!q.ok()) {
        if (error)
            *error = QStringLiteral("cannot read the feedback: %1").arg(q.error());
        return false;
    }
    if (rows == 0)
        out->append(QStringLiteral("no feedback received"));
    return true;
}
