#pragma once

#include <QString>

// One line of a payer's payment records: a booked or failed order of this
// sandbox, or a transfer of the bank's earlier history (no order then).
// tranState is the bank's state code as the client reads it ("0" success,
// "1" failure, "2" accepted, "3"-"5", "FQ", "IQ", "FE", "FB" waiting for
// the bank, "6" returned; anything else unknown).
struct HistoryRecord
{
    qint64 atMs = 0;        // when it was made; the records go by it
    qint64 shownMs = 0;     // the time shown (booking time for a booked order)
    qint64 amountFen = 0;
    QString payeeName;
    QString tranState;
    QString orderId;        // empty for the earlier history
};
