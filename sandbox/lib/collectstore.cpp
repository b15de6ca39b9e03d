/*
 * Takes in the usage reports clients send, stores them and reads them back. A basic report is
 * split into named fields, kept raw in collect_basic and merged into one row per device in
 * collect_device; an action report is XML whose records go into collect_action_record under one
 * batch row in collect_action. Both store methods parse before they touch the database, so a
 * malformed body writes nothing, and each does its inserts in one transaction. The key lists tie
 * it together: their order is the order of the bound parameters and of the selected columns.
 */
#include "sandbox/lib/collectstore.h"

#include "core/collect/clientactionrecord.h"

#include "sandbox/lib/sandboxdatabase.h"
#include "sandbox/lib/sqltransaction.h"

#include <QStringList>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

// The order matters three times: parseBasicInfo expects the fields in it, storeBasicInfo binds
// them to ?1 to ?12 by it, and devices reads columns 0 to 11 by it. Change the list and both SQL
// texts together.
const QStringList& CollectStore::basicInfoKeys()
{
    static const QStringList k = {u"device_id"_s,  u"app_name"_s,          u"app_version"_s, u"publish_channel"_s,
                                  u"device_type"_s, u"screen_resolution"_s, u"os_type"_s,     u"os_version"_s,
                                  u"device_token"_s, u"first_use_time"_s,   u"client_ID"_s,   u"other"_s};
    return k;
}

// These must follow the column order of collect_action_record from device_id on, since
// storeActions and actions match keys to columns by position alone.
const QStringList& CollectStore::actionKeys()
{
    return ClientActionRecord::keys();
}

// Splits the body at the known names and not at every "&", so a value may itself contain "&" or
// "=". In "device_id=A&app_name=B&C&os_type=D" the app_name is "B&C", because "&C" starts no known
// field. Names left out are skipped, and values are taken as they stand, without percent-decoding.
// The body must begin with device_id.
std::optional<CollectStore::Fields> CollectStore::parseBasicInfo(const QByteArray& body)
{
    const QStringList& keys = basicInfoKeys();
    if (!body.startsWith(QByteArray(keys.first().toUtf8() + '=')))
        return std::nullopt;
    Fields fields;
    QByteArray name = keys.first().toUtf8();
    qsizetype valueStart = name.size() + 1;
    qsizetype nextKey = 1;
    for (;;) {
        // The field ends where the earliest of the names still to come begins.
        qsizetype end = body.size();
        qsizetype found = -1;
        // Only names after the last one found are searched for, so a field occurs at most once,
        // and a name out of order stays part of the value before it.
        for (qsizetype k = nextKey; k < keys.size(); ++k) {
            const qsizetype at = body.indexOf(QByteArray('&' + keys.at(k).toUtf8() + '='), valueStart);
            if (at >= 0 && at < end) {
                end = at;
                found = k;
            }
        }
        fields.append({QString::fromUtf8(name), QString::fromUtf8(body.mid(valueStart, end - valueStart))});
        if (found < 0)
            break;
        name = keys.at(found).toUtf8();
        // Skips the "&", the name and the "=". In "device_id=A&app_name=B" the "&" is at 11, so
        // the next value starts at 11 + 1 + 8 + 1 = 21, where B stands.
        valueStart = end + 1 + name.size() + 1;
        nextKey = found + 1;
    }
    return fields;
}

// Expects Data holding Element records, whose children become key and value pairs in document
// order. One unexpected element or XML error rejects the whole report; a Data without records is
// valid and gives an empty list.
std::optional<QList<CollectStore::Fields>> CollectStore::parseActions(const QByteArray& xml)
{
    QXmlStreamReader r(xml);
    if (!r.readNextStartElement() || r.name() != u"Data"_s)
        return std::nullopt;
    QList<Fields> records;
    while (r.readNextStartElement()) {
        if (r.name() != u"Element"_s)
            return std::nullopt;
        Fields record;
        while (r.readNextStartElement()) {
            const QString key = r.name().toString();
            // Adjacent CDATA sections read as one text.
            const QString value = r.readElementText();
            // readElementText raises an error if the field has child elements, so nested content
            // is refused here.
            if (r.hasError())
                return std::nullopt;
            record.append({key, value});
        }
        // readNextStartElement returns false both at the closing tag and on an error, so the two
        // have to be told apart before the record is kept.
        if (r.hasError())
            return std::nullopt;
        records.append(record);
    }
    // Reads on to the end of the document, so that damage after the closing Data tag is noticed
    // too.
    while (!r.atEnd() && !r.hasError())
        r.readNext();
    if (r.hasError())
        return std::nullopt;
    return records;
}

namespace {
// Returns the first match, or an empty string if the key is absent, so callers can't tell a
// missing field from an empty one.
QString valueOf(const CollectStore::Fields& fields, const QString& key)
{
    for (const auto& f : fields)
        if (f.first == key)
            return f.second;
    return {};
}
} // namespace

CollectStore::Result CollectStore::storeBasicInfo(const QByteArray& body, qint64 nowMs, QString* deviceId)
{
    const std::optional<Fields> fields = parseBasicInfo(body);
    if (!fields)
        return Result::Malformed;
    const QString device = valueOf(*fields, u"device_id"_s);
    if (device.isEmpty())
        return Result::Malformed;
    // Set before any database work, so the caller knows the device even when storing then fails.
    if (deviceId)
        *deviceId = device;
    auto c = m_db.acquire();
    if (!c)
        return Result::StorageFailure;
    SqlTransaction tx(m_db, *c);
    SqlStatement raw = c->prepare("INSERT INTO collect_basic(received_at, device_id, body) VALUES(?1, ?2, ?3)");
    raw.bind(1, nowMs).bind(2, device).bind(3, QString::fromUtf8(body));
    // The first report of a device inserts its row; later ones overwrite it but leave
    // first_received_at alone and raise the count. Reports at 1000 and 5000 leave first 1000, last
    // 5000 and count 2.
    SqlStatement up = c->prepare(
        "INSERT INTO collect_device(device_id, app_name, app_version, publish_channel, device_type, screen_resolution, "
        "os_type, os_version, device_token, first_use_time, client_id, other, body, first_received_at, "
        "last_received_at, received_count) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?14, 1) "
        "ON CONFLICT(device_id) DO UPDATE SET app_name = excluded.app_name, app_version = excluded.app_version, "
        "publish_channel = excluded.publish_channel, device_type = excluded.device_type, "
        "screen_resolution = excluded.screen_resolution, os_type = excluded.os_type, os_version = excluded.os_version, "
        "device_token = excluded.device_token, first_use_time = excluded.first_use_time, "
        "client_id = excluded.client_id, other = excluded.other, body = excluded.body, "
        "last_received_at = excluded.last_received_at, received_count = received_count + 1");
    const QStringList& keys = basicInfoKeys();
    // A field missing from this report is bound as empty and so replaces the value an earlier
    // report left; the raw rows in collect_basic keep the history.
    for (int i = 0; i < keys.size(); ++i)
        up.bind(i + 1, valueOf(*fields, keys.at(i)));
    up.bind(13, QString::fromUtf8(body)).bind(14, nowMs);
    // The steps run from left to right and stop at the first failure, so commit() is reached only
    // after both inserts have worked.
    if (!tx.begun() || !raw.exec() || !up.exec() || !tx.commit())
        return Result::StorageFailure;
    return Result::Stored;
}

CollectStore::Result CollectStore::storeActions(const QByteArray& xml, qint64 nowMs, int* records)
{
    const std::optional<QList<Fields>> parsed = parseActions(xml);
    if (!parsed)
        return Result::Malformed;
    // Like the device in storeBasicInfo, the count is given out before storing and is set even if
    // that fails.
    if (records)
        *records = int(parsed->size());
    auto c = m_db.acquire();
    if (!c)
        return Result::StorageFailure;
    SqlTransaction tx(m_db, *c);
    if (!tx.begun())
        return Result::StorageFailure;
    SqlStatement batch = c->prepare("INSERT INTO collect_action(received_at, records, body) VALUES(?1, ?2, ?3)");
    batch.bind(1, nowMs).bind(2, qint64(parsed->size())).bind(3, QString::fromUtf8(xml));
    if (!batch.exec())
        return Result::StorageFailure;
    // Must be read before the records are inserted, as each of those inserts changes the
    // connection's last id.
    const qint64 batchId = c->lastInsertId();
    const QStringList& keys = actionKeys();
    for (qsizetype n = 0; n < parsed->size(); ++n) {
        SqlStatement row = c->prepare(
            "INSERT INTO collect_action_record(batch_id, position, device_id, last_open_time, last_close_time, "
            "access_internet_type, user_location, function_use_stat, other, app_name, app_version, os_type, "
            "publish_channel_type, os_version) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
        // The position counts from 0 and keeps the order of the records within the report; actions
        // sorts by it. The keys then start at ?3, after these two.
        row.bind(1, batchId).bind(2, qint64(n));
        for (int i = 0; i < keys.size(); ++i)
            row.bind(i + 3, valueOf(parsed->at(n), keys.at(i)));
        if (!row.exec())
            return Result::StorageFailure;
    }
    return tx.commit() ? Result::Stored : Result::StorageFailure;
}

QList<CollectStore::Device> CollectStore::devices(const QString& deviceId) const
{
    QList<Device> out;
    auto c = m_db.acquire();
    if (!c)
        return out;
    SqlStatement q = c->prepare(
        "SELECT device_id, app_name, app_version, publish_channel, device_type, screen_resolution, os_type, "
        "os_version, device_token, first_use_time, client_id, other, body, first_received_at, last_received_at, "
        "received_count FROM collect_device WHERE ?1 = '' OR device_id = ?1 ORDER BY first_received_at, device_id");
    q.bind(1, deviceId);
    const QStringList& keys = basicInfoKeys();
    while (q.next()) {
        Device d;
        d.deviceId = q.text(0);
        // Column 0 serves twice, as deviceId and as the first field. The body and the times follow
        // the twelve keys, from column 12 on.
        for (int i = 0; i < keys.size(); ++i)
            d.fields.append({keys.at(i), q.text(i)});
        d.body = q.text(12);
        d.firstReceivedMs = q.int64(13);
        d.lastReceivedMs = q.int64(14);
        d.receivedCount = int(q.int64(15));
        out.append(d);
    }
    return out;
}

QList<CollectStore::Action> CollectStore::actions(const QString& deviceId) const
{
    QList<Action> out;
    auto c = m_db.acquire();
    if (!c)
        return out;
    // The time of receipt is kept only in the batch row, hence the join. Sorting by batch and then
    // position gives the records back in the order they were stored.
    SqlStatement q = c->prepare(
        "SELECT r.batch_id, b.received_at, r.position, r.device_id, r.last_open_time, r.last_close_time, "
        "r.access_internet_type, r.user_location, r.function_use_stat, r.other, r.app_name, r.app_version, "
        "r.os_type, r.publish_channel_type, r.os_version FROM collect_action_record r "
        "JOIN collect_action b ON b.id = r.batch_id WHERE ?1 = '' OR r.device_id = ?1 ORDER BY r.batch_id, r.position");
    q.bind(1, deviceId);
    const QStringList& keys = actionKeys();
    while (q.next()) {
        Action a;
        a.batchId = q.int64(0);
        a.receivedMs = q.int64(1);
        a.position = int(q.int64(2));
        // The first three columns are batch, time and position, so key i is in column i + 3.
        for (int i = 0; i < keys.size(); ++i)
            a.fields.append({keys.at(i), q.text(i + 3)});
        out.append(a);
    }
    return out;
}
