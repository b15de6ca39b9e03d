#pragma once

#include "core/common/eventlog.h"

#include <QWidget>

class QListWidget;

// The simulator's event log: one line per event of the phone ("12:03:04.512
// 应答 qryEbankSysTime: 000 (35 ms)"), newest at the bottom, following the
// process's EventLog from what it kept before this view was made.
class EventLogView final : public QWidget
{
    Q_OBJECT
public:
    explicit EventLogView(QWidget* parent = nullptr);

    // The lines shown, oldest first.
    QStringList lines() const;
    static QString lineFor(const EventLog::Entry& entry);

    static constexpr int kMaxLines = EventLog::kCapacity;

private:
    void append(const EventLog::Entry& entry);

    QListWidget* m_pList;
    qint64 m_lastId = 0;
};
