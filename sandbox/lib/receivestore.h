#pragma once

#include "sandbox/lib/announcementrecord.h"
#include "sandbox/lib/bankrecord.h"
#include "sandbox/lib/receiveaccountrecord.h"

#include <QList>
#include <optional>

class SandboxDatabase;

// Banks, payees' receiving accounts and their announcements in the database.
class ReceiveStore final
{
public:
    explicit ReceiveStore(SandboxDatabase& db) : m_db(db) {}

    QList<BankRecord> banks() const;
    std::optional<BankRecord> bank(const QString& code) const;
    std::optional<BankRecord> ownBank() const;

    std::optional<ReceiveAccountRecord> activeFor(const QString& deviceId) const;
    std::optional<ReceiveAccountRecord> bySeqId(const QString& seqId) const;

    // Registers a new receiving account for the device, replacing its
    // current one; returns the new record.
    std::optional<ReceiveAccountRecord> add(const ReceiveAccountRecord& r, qint64 nowMs);
    bool modify(const ReceiveAccountRecord& r, qint64 nowMs);
    bool deactivate(qint64 id, qint64 nowMs);

    std::optional<AnnouncementRecord> announce(const ReceiveAccountRecord& account, double latitude,
                                               double longitude, qint64 nowMs, qint64 ttlMs);
    std::optional<AnnouncementRecord> announcement(const QString& reqSeqId) const;
    std::optional<AnnouncementRecord> announcementById(qint64 id) const;
    QList<AnnouncementRecord> liveAnnouncements(qint64 nowMs) const;

private:
    SandboxDatabase& m_db;
};
