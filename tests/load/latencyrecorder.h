#pragma once

#include <QString>
#include <mutex>
#include <vector>

// Durations of requests from many threads, summed up as percentiles.
class LatencyRecorder final
{
public:
    void add(qint64 micros, bool answered);
    // "N requests, F without answer, p50 … p99 … max … ms".
    QString summary() const;
    qint64 count() const;

private:
    mutable std::mutex m_mutex;
    std::vector<qint64> m_micros;
    qint64 m_unanswered = 0;
};
