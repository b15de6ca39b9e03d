#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

class SandboxDatabase;

// What the collection server receives, kept in the database: each device's
// basic information (the latest body, taken apart into its fields) and
// every action record of every batch as a row. The raw bodies are kept too.
class CollectStore final
{
public:
    using Fields = QList<QPair<QString, QString>>;

    struct Device
    {
        QString deviceId;
        Fields fields;   // the basic-information fields, in body order
        QString body;
        qint64 firstReceivedMs = 0;
        qint64 lastReceivedMs = 0;
        int receivedCount = 0;
    };
    struct Action
    {
        qint64 batchId = 0;
        qint64 receivedMs = 0;
        int position = 0;   // within its batch, from 0
        Fields fields;      // the record's keys, in the order of actionKeys()
    };
    enum class Result { Stored, Malformed, StorageFailure };

    explicit CollectStore(SandboxDatabase& db) : m_db(db) {}

    // The fields of a basic-information body. Its values travel unescaped,
    // so a value may hold "&": a field ends only where the next known name
    // follows. Nothing when the body does not start with "device_id=".
    static std::optional<Fields> parseBasicInfo(const QByteArray& body);
    // The records of an action batch: <Data> with one <Element> per record.
    // Nothing when the XML does not parse or has another shape.
    static std::optional<QList<Fields>> parseActions(const QByteArray& xml);

    static const QStringList& basicInfoKeys();
    static const QStringList& actionKeys();

    Result storeBasicInfo(const QByteArray& body, qint64 nowMs, QString* deviceId = nullptr);
    Result storeActions(const QByteArray& xml, qint64 nowMs, int* records = nullptr);

    // Everything stored, oldest first; an empty filter means every device.
    QList<Device> devices(const QString& deviceId = {}) const;
    QList<Action> actions(const QString& deviceId = {}) const;

private:
    SandboxDatabase& m_db;
};
