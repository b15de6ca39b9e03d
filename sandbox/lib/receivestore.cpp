/*
 * Reads and writes banks, receiving accounts and announcements through SQL. Each method acquires
 * its own connection and gives up with an empty result or false if there is none, so callers
 * cannot tell a database failure from a missing row. Reads go through shared column lists and the
 * row readers that match them. Writes run in a transaction and report success only after the
 * commit. Accounts are never deleted here, only marked inactive, so announcements that refer to
 * them can still be joined.
 */
#include "sandbox/lib/receivestore.h"

#include "sandbox/lib/sandboxdatabase.h"
#include "sandbox/lib/securerandom.h"
#include "sandbox/lib/sqltransaction.h"

namespace {

// The order of columns is the one the reader below counts on; change both together. The trailing
// space lets a WHERE clause be appended directly.
const char* const kAccountColumns =
    "SELECT id, seq_id, device_id, bank_code, bank_name, account_name, account_no, active FROM receive_accounts ";

// The offset tells where the account's eight columns begin: 0 when it is selected alone, 7 when it
// follows the announcement columns in the join.
ReceiveAccountRecord readAccount(const SqlStatement& q, int at = 0)
{
    ReceiveAccountRecord r;
    r.id = q.int64(at + 0);
    r.seqId = q.text(at + 1);
    r.deviceId = q.text(at + 2);
    r.bankCode = q.text(at + 3);
    r.bankName = q.text(at + 4);
    r.accountName = q.text(at + 5);
    r.accountNo = q.text(at + 6);
    r.active = q.int64(at + 7) != 0;
    return r;
}

// Columns 0 to 6 belong to the announcement and 7 to 14 to its account, in the same order as in
// the account list above. The inner join leaves out an announcement whose account row does not
// exist.
const char* const kAnnouncementColumns =
    "SELECT a.id, a.req_seq_id, a.device_id, a.latitude, a.longitude, a.created_at, a.expires_at, "
    "r.id, r.seq_id, r.device_id, r.bank_code, r.bank_name, r.account_name, r.account_no, r.active "
    "FROM announcements a JOIN receive_accounts r ON r.id = a.receive_account_id ";

AnnouncementRecord readAnnouncement(const SqlStatement& q)
{
    AnnouncementRecord a;
    a.id = q.int64(0);
    a.reqSeqId = q.text(1);
    a.deviceId = q.text(2);
    a.latitude = q.real(3);
    a.longitude = q.real(4);
    a.createdMs = q.int64(5);
    a.expiresMs = q.int64(6);
    a.account = readAccount(q, 7);
    return a;
}

BankRecord readBank(const SqlStatement& q)
{
    return BankRecord{q.text(0), q.text(1), q.int64(2) != 0};
}

} // namespace

// Ties in the sort column are broken by code, which keeps the order stable between calls.
QList<BankRecord> ReceiveStore::banks() const
{
    QList<BankRecord> out;
    auto c = m_db.acquire();
    if (!c)
        return out;
    SqlStatement q = c->prepare("SELECT code, name, own FROM banks ORDER BY sort, code");
    while (q.next())
        out.append(readBank(q));
    return out;
}

std::optional<BankRecord> ReceiveStore::bank(const QString& code) const
{
    auto c = m_db.acquire();
    if (!c)
        return std::nullopt;
    SqlStatement q = c->prepare("SELECT code, name, own FROM banks WHERE code = ?1");
    q.bind(1, code);
    if (q.next())
        return readBank(q);
    return std::nullopt;
}

// Should several banks be marked as own, the one with the lowest sort value is taken.
std::optional<BankRecord> ReceiveStore::ownBank() const
{
    auto c = m_db.acquire();
    if (!c)
        return std::nullopt;
    SqlStatement q = c->prepare("SELECT code, name, own FROM banks WHERE own = 1 ORDER BY sort LIMIT 1");
    if (q.next())
        return readBank(q);
    return std::nullopt;
}

// Takes the newest active row, so there is one definite answer even if a device had several.
std::optional<ReceiveAccountRecord> ReceiveStore::activeFor(const QString& deviceId) const
{
    auto c = m_db.acquire();
    if (!c)
        return std::nullopt;
    // Built once, on the first call, and kept for the life of the program, so the pointer given to
    // the statement stays valid.
    static const std::string sql =
        std::string(kAccountColumns) + "WHERE device_id = ?1 AND active = 1 ORDER BY id DESC LIMIT 1";
    SqlStatement q = c->prepare(sql.c_str());
    q.bind(1, deviceId);
    if (q.next())
        return readAccount(q);
    return std::nullopt;
}

// Returns inactive accounts as well; callers must check the active flag themselves, as the payee's
// handlers do.
std::optional<ReceiveAccountRecord> ReceiveStore::bySeqId(const QString& seqId) const
{
    auto c = m_db.acquire();
    if (!c)
        return std::nullopt;
    static const std::string sql = std::string(kAccountColumns) + "WHERE seq_id = ?1";
    SqlStatement q = c->prepare(sql.c_str());
    q.bind(1, seqId);
    if (q.next())
        return readAccount(q);
    return std::nullopt;
}

// Retires the device's active account and inserts the new one in a single transaction, so a
// failure in between does not leave the device without an account. The identifier, row id and
// active flag of the passed record are ignored; the returned copy carries the new ones.
std::optional<ReceiveAccountRecord> ReceiveStore::add(const ReceiveAccountRecord& r, qint64 nowMs)
{
    auto c = m_db.acquire();
    if (!c)
        return std::nullopt;
    ReceiveAccountRecord out = r;
    out.seqId = QStringLiteral("RA") + SecureRandom::hex(8).toUpper();
    out.active = true;
    // Declared after the connection and therefore destroyed before it, so the transaction ends
    // while the connection is still held.
    SqlTransaction tx(m_db, *c);
    if (!tx.begun())
        return std::nullopt;
    {
        // The number of changed rows is not checked: a device registering its first account has
        // none to retire.
        SqlStatement off = c->prepare(
            "UPDATE receive_accounts SET active = 0, updated_at = ?2 WHERE device_id = ?1 AND active = 1");
        off.bind(1, r.deviceId).bind(2, nowMs);
        if (!off.exec())
            return std::nullopt;
    }
    // Parameter 7 is used twice, so both timestamps start out equal.
    SqlStatement ins = c->prepare(
        "INSERT INTO receive_accounts(seq_id, device_id, bank_code, bank_name, account_name, account_no, active, "
        "created_at, updated_at) VALUES(?1, ?2, ?3, ?4, ?5, ?6, 1, ?7, ?7)");
    ins.bind(1, out.seqId).bind(2, r.deviceId).bind(3, r.bankCode).bind(4, r.bankName);
    ins.bind(5, r.accountName).bind(6, r.accountNo).bind(7, nowMs);
    if (!ins.exec())
        return std::nullopt;
    // Must be read on the same connection and before any further insert.
    out.id = c->lastInsertId();
    if (!tx.commit())
        return std::nullopt;
    return out;
}

// Rewrites bank, holder and number in place. Device and public identifier are not among the
// updated columns, so an account cannot move to another device this way. Whether the caller may
// change it must be settled beforehand.
bool ReceiveStore::modify(const ReceiveAccountRecord& r, qint64 nowMs)
{
    auto c = m_db.acquire();
    if (!c)
        return false;
    SqlTransaction tx(m_db, *c);
    SqlStatement u = c->prepare(
        "UPDATE receive_accounts SET bank_code = ?2, bank_name = ?3, account_name = ?4, account_no = ?5, "
        "updated_at = ?6 WHERE id = ?1 AND active = 1");
    u.bind(1, r.id).bind(2, r.bankCode).bind(3, r.bankName).bind(4, r.accountName).bind(5, r.accountNo);
    u.bind(6, nowMs);
    // The order matters: nothing runs unless the transaction has begun, and the row count is read
    // right after the update. If no active row has this id, the count is 0 and the result is false
    // without a commit.
    return tx.begun() && u.exec() && c->changes() == 1 && tx.commit();
}

// Works once per account: a second call finds no active row and returns false.
bool ReceiveStore::deactivate(qint64 id, qint64 nowMs)
{
    auto c = m_db.acquire();
    if (!c)
        return false;
    SqlTransaction tx(m_db, *c);
    SqlStatement u = c->prepare("UPDATE receive_accounts SET active = 0, updated_at = ?2 WHERE id = ?1 AND active = 1");
    u.bind(1, id).bind(2, nowMs);
    return tx.begun() && u.exec() && c->changes() == 1 && tx.commit();
}

// The passed account must come from the database, since its id is stored as the reference. It is
// copied into the result as given, not read again.
std::optional<AnnouncementRecord> ReceiveStore::announce(const ReceiveAccountRecord& account, double latitude,
                                                         double longitude, qint64 nowMs, qint64 ttlMs)
{
    auto c = m_db.acquire();
    if (!c)
        return std::nullopt;
    AnnouncementRecord a;
    a.reqSeqId = QStringLiteral("RS") + SecureRandom::hex(10).toUpper();
    a.deviceId = account.deviceId;
    a.latitude = latitude;
    a.longitude = longitude;
    a.createdMs = nowMs;
    // Created at 1000000 with a lifetime of 60000 ms, it expires at 1060000.
    a.expiresMs = nowMs + ttlMs;
    a.account = account;
    SqlTransaction tx(m_db, *c);
    SqlStatement ins = c->prepare(
        "INSERT INTO announcements(req_seq_id, device_id, receive_account_id, latitude, longitude, created_at, "
        "expires_at) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    ins.bind(1, a.reqSeqId).bind(2, a.deviceId).bind(3, account.id).bind(4, latitude).bind(5, longitude);
    ins.bind(6, a.createdMs).bind(7, a.expiresMs);
    if (!tx.begun() || !ins.exec())
        return std::nullopt;
    a.id = c->lastInsertId();
    if (!tx.commit())
        return std::nullopt;
    return a;
}

// Finds expired announcements and those of inactive accounts too; callers that need a live one
// must check both.
std::optional<AnnouncementRecord> ReceiveStore::announcement(const QString& reqSeqId) const
{
    auto c = m_db.acquire();
    if (!c)
        return std::nullopt;
    static const std::string sql = std::string(kAnnouncementColumns) + "WHERE a.req_seq_id = ?1";
    SqlStatement q = c->prepare(sql.c_str());
    q.bind(1, reqSeqId);
    if (q.next())
        return readAnnouncement(q);
    return std::nullopt;
}

// Looks up by row id, the key the pairing index is given, with the same lack of filtering as the
// lookup by public identifier.
std::optional<AnnouncementRecord> ReceiveStore::announcementById(qint64 id) const
{
    auto c = m_db.acquire();
    if (!c)
        return std::nullopt;
    static const std::string sql = std::string(kAnnouncementColumns) + "WHERE a.id = ?1";
    SqlStatement q = c->prepare(sql.c_str());
    q.bind(1, id);
    if (q.next())
        return readAnnouncement(q);
    return std::nullopt;
}

// An announcement is gone at the very millisecond it expires, as the comparison is strict. It also
// drops out early once its account is deactivated, be it by deletion or because the device
// registered a new one.
QList<AnnouncementRecord> ReceiveStore::liveAnnouncements(qint64 nowMs) const
{
    QList<AnnouncementRecord> out;
    auto c = m_db.acquire();
    if (!c)
        return out;
    static const std::string sql = std::string(kAnnouncementColumns) + "WHERE a.expires_at > ?1 AND r.active = 1";
    SqlStatement q = c->prepare(sql.c_str());
    q.bind(1, nowMs);
    while (q.next())
        out.append(readAnnouncement(q));
    return out;
}
