/*
 * Loads a JSON document and turns it into database rows. seedIfEmpty decides by the banks table:
 * when it has no rows, the whole document goes in under one transaction, so a failure part-way
 * commits nothing; when it has some, only an empty payment history is filled. The order of the
 * steps matters, since receiving accounts take their bank names from the banks read before, and
 * history entries look up customers already inserted. Both paths check again inside the
 * transaction, because another process may be seeding the same database.
 */
#include "sandbox/lib/demodata.h"

#include "core/common/jsonobjectfile.h"
#include "sandbox/lib/historystore.h"
#include "sandbox/lib/moneytext.h"
#include "sandbox/lib/passwordhasher.h"
#include "sandbox/lib/sandboxdatabase.h"
#include "sandbox/lib/securerandom.h"
#include "sandbox/lib/sqltransaction.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTime>

// Q_INIT_RESOURCE has to be used outside any namespace, hence a plain static function. It
// registers the resource explicitly, which Qt requires when the resource is linked in from a
// static library.
static void initDemoResource()
{
    Q_INIT_RESOURCE(sandboxdemo);
}

bool DemoData::load(const QString& file, QJsonObject* out, QString* error)
{
    const auto read = JsonObjectFile::read(file, QStringLiteral("cannot read demo data %1: %2"),
                                           QStringLiteral("demo data %1 is not a JSON object: %2"), error);
    // On failure the caller's object is left untouched.
    if (!read)
        return false;
    *out = *read;
    return true;
}

QJsonObject DemoData::shipped()
{
    initDemoResource();
    QJsonObject o;
    // The result of load is dropped: if the resource cannot be read, the caller gets an empty
    // object, from which seeding inserts no rows.
    load(QStringLiteral(":/sandbox/demo.json"), &o, nullptr);
    return o;
}

namespace {

// The return value says whether the query worked, and the answer itself goes to empty. Both
// pointers must be non-null.
bool historyEmpty(SqlConnection& c, bool* empty, QString* error)
{
    SqlStatement q = c.prepare("SELECT COUNT(*) FROM payment_history");
    if (!q.next()) {
        *error = q.error();
        return false;
    }
    *empty = q.int64(0) == 0;
    return true;
}

// The earlier transfers of the demo customers, dated back from now: a day
// count and a time of day each.
bool seedHistory(SqlConnection& c, const QJsonObject& demo, qint64 nowMs, QString* error)
{
    // The local calendar date of nowMs; the entries' times of day are local as well.
    const QDate today = QDateTime::fromMSecsSinceEpoch(nowMs).date();
    for (const QJsonValue v : demo.value(QStringLiteral("customers")).toArray()) {
        const QJsonObject cu = v.toObject();
        const QJsonArray history = cu.value(QStringLiteral("history")).toArray();
        if (history.isEmpty())
            continue;
        qint64 id = 0;
        {
            // Uses the caller's connection, so during a first seeding it finds the customers
            // inserted earlier in the same uncommitted transaction.
            SqlStatement q = c.prepare("SELECT id FROM customers WHERE user_id = ?1");
            q.bind(1, cu.value(QStringLiteral("userId")).toString());
            if (!q.next())
                continue;   // not a customer of this database
            id = q.int64(0);
        }
        for (const QJsonValue hv : history) {
            const QJsonObject h = hv.toObject();
            // A missing or non-integer daysAgo becomes -1 and is refused by the check below,
            // rather than passing as 0, which means today.
            const int daysAgo = h.value(QStringLiteral("daysAgo")).toInt(-1);
            const QTime time = QTime::fromString(h.value(QStringLiteral("time")).toString(), QStringLiteral("HH:mm"));
            const auto amount = MoneyText::parseFen(h.value(QStringLiteral("amount")).toString());
            HistoryRecord r;
            r.payeeName = h.value(QStringLiteral("payee")).toString();
            r.tranState = h.value(QStringLiteral("state")).toString();
            // One bad entry fails the whole seeding instead of being skipped, and the message
            // carries the entry as compact JSON so it can be found in the document.
            if (daysAgo < 0 || daysAgo > 3660 || !time.isValid() || !amount || *amount <= 0 || r.payeeName.isEmpty()
                || r.tranState.isEmpty()) {
                *error = QStringLiteral("bad history entry of %1: %2")
                             .arg(cu.value(QStringLiteral("userId")).toString(),
                                  QString::fromUtf8(QJsonDocument(h).toJson(QJsonDocument::Compact)));
                return false;
            }
            // With today 10 March, daysAgo 3 and time "14:30", this gives 7 March, 14:30 local
            // time. Going back by calendar days keeps the time of day across a clock change.
            r.atMs = QDateTime(today.addDays(-daysAgo), time).toMSecsSinceEpoch();
            r.shownMs = r.atMs;
            r.amountFen = *amount;
            if (!HistoryStore::addEarlier(c, id, r, error))
                return false;
        }
    }
    return true;
}

// A database seeded before it had the earlier transfers gets them once.
bool seedHistoryIfEmpty(SandboxDatabase& db, SqlConnection& c, const QJsonObject& demo, qint64 nowMs,
                        QString* error)
{
    // This first look runs outside a transaction, so a database that already has its history needs
    // no transaction at all.
    bool empty = false;
    if (!historyEmpty(c, &empty, error))
        return false;
    if (!empty)
        return true;
    SqlTransaction tx(db, c);
    if (!tx.begun()) {
        *error = tx.error();
        return false;
    }
    // Another process may have added the history between the first look and the start of this
    // transaction; without this second look the entries would go in twice.
    if (!historyEmpty(c, &empty, error))
        return false;
    if (!empty)
        return true;
    if (!seedHistory(c, demo, nowMs, error))
        return false;
    if (!tx.commit()) {
        *error = tx.error();
        return false;
    }
    return true;
}

} // namespace

bool DemoData::seedIfEmpty(SandboxDatabase& db, const QJsonObject& demo, int iterations, qint64 nowMs,
                           QString* error)
{
    // Accepts a null error pointer. The history helpers write through theirs unconditionally, so
    // they are given a local string whose text is then passed on here.
    auto fail = [error](const QString& e) {
        if (error)
            *error = QStringLiteral("demo data: %1").arg(e);
        return false;
    };
    auto c = db.acquire();
    if (!c)
        return fail(QStringLiteral("database unavailable"));
    {
        SqlStatement q = c->prepare("SELECT COUNT(*) FROM banks");
        if (!q.next())
            return fail(q.error());
        // Any bank at all marks the database as seeded, so customers, accounts and FAQ entries of
        // the document are not added to it later.
        if (q.int64(0) > 0) {
            QString e;
            return seedHistoryIfEmpty(db, *c, demo, nowMs, &e) || fail(e);
        }
    }
    SqlTransaction tx(db, *c);
    if (!tx.begun())
        return fail(tx.error());
    {
        // Another process may have seeded it while this one waited to write.
        SqlStatement q = c->prepare("SELECT COUNT(*) FROM banks");
        if (!q.next())
            return fail(q.error());
        // Nothing has been written yet, so leaving without a commit loses nothing.
        if (q.int64(0) > 0)
            return true;
    }

    int sort = 0;
    // Filled along with the banks table so that each receiving account below can store its bank's
    // name next to the code. A code not listed under "banks" yields an empty name.
    QHash<QString, QString> bankNames;
    for (const QJsonValue v : demo.value(QStringLiteral("banks")).toArray()) {
        const QJsonObject b = v.toObject();
        SqlStatement ins = c->prepare("INSERT INTO banks(code, name, own, sort) VALUES(?1, ?2, ?3, ?4)");
        ins.bind(1, b.value(QStringLiteral("code")).toString()).bind(2, b.value(QStringLiteral("name")).toString());
        ins.bind(3, b.value(QStringLiteral("own")).toBool() ? 1 : 0).bind(4, sort++);
        if (!ins.exec())
            return fail(ins.error());
        bankNames.insert(b.value(QStringLiteral("code")).toString(), b.value(QStringLiteral("name")).toString());
    }

    for (const QJsonValue v : demo.value(QStringLiteral("customers")).toArray()) {
        const QJsonObject cu = v.toObject();
        const auto pw = PasswordHasher::make(cu.value(QStringLiteral("password")).toString().toUtf8(), iterations);
        qint64 id = 0;
        {
            SqlStatement ins = c->prepare(
                "INSERT INTO customers(user_id, name, mobile, party_no, is_bank, is_tolmar, user_type, is_set_tool, "
                "pw_salt, pw_hash, pw_iter, created_at) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
            ins.bind(1, cu.value(QStringLiteral("userId")).toString());
            ins.bind(2, cu.value(QStringLiteral("name")).toString());
            ins.bind(3, cu.value(QStringLiteral("mobile")).toString());
            ins.bind(4, cu.value(QStringLiteral("partyNo")).toString());
            // The default applies to any value that is not a JSON string, not only to a missing
            // one: a number 0 here would be stored as "1".
            ins.bind(5, cu.value(QStringLiteral("isBank")).toString(QStringLiteral("1")));
            ins.bind(6, cu.value(QStringLiteral("isTolmarUser")).toString(QStringLiteral("0")));
            ins.bind(7, cu.value(QStringLiteral("userType")).toString(QStringLiteral("1")));
            ins.bind(8, cu.value(QStringLiteral("isSetTool")).toString(QStringLiteral("1")));
            ins.bindBlob(9, pw.salt).bindBlob(10, pw.digest).bind(11, pw.iterations).bind(12, nowMs);
            if (!ins.exec())
                return fail(ins.error());
            // The bindings and accounts below refer to the customer by this id, so the customer
            // row has to go in first.
            id = c->lastInsertId();
        }
        for (const QJsonValue d : cu.value(QStringLiteral("boundDevices")).toArray()) {
            SqlStatement ins =
                c->prepare("INSERT INTO device_bindings(customer_id, device_id, bound_at) VALUES(?1, ?2, ?3)");
            ins.bind(1, id).bind(2, d.toString()).bind(3, nowMs);
            if (!ins.exec())
                return fail(ins.error());
        }
        int accountSort = 0;
        for (const QJsonValue av : cu.value(QStringLiteral("accounts")).toArray()) {
            const QJsonObject a = av.toObject();
            const auto balance = MoneyText::parseFen(a.value(QStringLiteral("balance")).toString());
            if (!balance)
                return fail(QStringLiteral("bad balance of account %1").arg(a.value(QStringLiteral("accountNo")).toString()));
            const auto wd =
                PasswordHasher::make(a.value(QStringLiteral("withdrawPassword")).toString().toUtf8(), iterations);
            SqlStatement ins = c->prepare(
                "INSERT INTO accounts(account_no, customer_id, holder_name, alias, open_bank, currency, balance_fen, "
                "wd_salt, wd_hash, wd_iter, sort) VALUES(?1, ?2, ?3, ?4, ?5, 'RMB', ?6, ?7, ?8, ?9, ?10)");
            ins.bind(1, a.value(QStringLiteral("accountNo")).toString()).bind(2, id);
            // The holder is the customer's own name; an account entry has no say in it. The
            // currency is fixed in the SQL.
            ins.bind(3, cu.value(QStringLiteral("name")).toString()).bind(4, a.value(QStringLiteral("alias")).toString());
            ins.bind(5, a.value(QStringLiteral("openBank")).toString()).bind(6, *balance);
            ins.bindBlob(7, wd.salt).bindBlob(8, wd.digest).bind(9, wd.iterations).bind(10, accountSort++);
            if (!ins.exec())
                return fail(ins.error());
        }
    }

    for (const QJsonValue v : demo.value(QStringLiteral("receiveAccounts")).toArray()) {
        const QJsonObject r = v.toObject();
        const QString code = r.value(QStringLiteral("bankCode")).toString();
        // Each account starts active, and ?7 is used twice, so its creation and update times are
        // equal.
        SqlStatement ins = c->prepare(
            "INSERT INTO receive_accounts(seq_id, device_id, bank_code, bank_name, account_name, account_no, active, "
            "created_at, updated_at) VALUES(?1, ?2, ?3, ?4, ?5, ?6, 1, ?7, ?7)");
        ins.bind(1, QStringLiteral("RA") + SecureRandom::hex(8).toUpper());
        ins.bind(2, r.value(QStringLiteral("deviceId")).toString()).bind(3, code).bind(4, bankNames.value(code));
        ins.bind(5, r.value(QStringLiteral("accountName")).toString());
        ins.bind(6, r.value(QStringLiteral("accountNo")).toString()).bind(7, nowMs);
        if (!ins.exec())
            return fail(ins.error());
    }

    {
        QString e;
        // Joins the open transaction and must follow the customers loop: an entry whose customer
        // is not found is passed over without an error.
        if (!seedHistory(*c, demo, nowMs, &e))
            return fail(e);
    }

    // Restarts the numbering, so FAQ entries are ordered from 0 in document order, independent of
    // the banks.
    sort = 0;
    for (const QJsonValue v : demo.value(QStringLiteral("faq")).toArray()) {
        const QJsonObject q = v.toObject();
        SqlStatement ins = c->prepare("INSERT INTO faq(question, answer, photo, memo, sort) VALUES(?1, ?2, ?3, ?4, ?5)");
        ins.bind(1, q.value(QStringLiteral("question")).toString()).bind(2, q.value(QStringLiteral("answer")).toString());
        ins.bind(3, q.value(QStringLiteral("photo")).toString(QStringLiteral("NO")));
        ins.bind(4, q.value(QStringLiteral("memo")).toString()).bind(5, sort++);
        if (!ins.exec())
            return fail(ins.error());
    }
    if (!tx.commit())
        return fail(tx.error());
    return true;
}
