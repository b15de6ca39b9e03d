#pragma once

#include "sandbox/lib/historyrecord.h"

#include <QList>
#include <optional>

class SandboxDatabase;
class SqlConnection;

// A payer's payment records: his booked and failed orders together with the
// bank's earlier transfers of his (the demo history), newest first.
class HistoryStore final
{
public:
    explicit HistoryStore(SandboxDatabase& db) : m_db(db) {}

    // Records made within [fromMs, toMs), one page (pages count from 1);
    // total receives how many there are in the range. Nothing on a storage
    // failure.
    QList<HistoryRecord> page(qint64 payerCustomerId, qint64 fromMs, qint64 toMs, int pageIndex, int pageSize,
                              int* total) const;

    // Adds a transfer of the earlier history, in the caller's transaction.
    static bool addEarlier(SqlConnection& c, qint64 customerId, const HistoryRecord& r, QString* error);

private:
    SandboxDatabase& m_db;
};
