/*
 * Collects request durations in microseconds from several threads under one mutex and sums them up
 * in milliseconds.
 */
#include "latencyrecorder.h"

#include <algorithm>

void LatencyRecorder::add(qint64 micros, bool answered)
{
    std::lock_guard lock(m_mutex);
    m_micros.push_back(micros);
    if (!answered)
        ++m_unanswered;
}

qint64 LatencyRecorder::count() const
{
    std::lock_guard lock(m_mutex);
    return qint64(m_micros.size());
}

QString LatencyRecorder::summary() const
{
    std::vector<qint64> v;
    qint64 unanswered = 0;
    {
        // Copied under the lock, so that sorting does not hold up threads still adding.
        std::lock_guard lock(m_mutex);
        v = m_micros;
        unanswered = m_unanswered;
    }
    if (v.empty())
        return QStringLiteral("0 requests");
    std::sort(v.begin(), v.end());
    // Of 150 sorted values, q = 0.99 picks index 148; min keeps the index inside the list.
    auto at = [&v](double q) { return double(v[std::min(v.size() - 1, size_t(q * double(v.size())))]) / 1000.0; };
    return QStringLiteral("%1 requests, %2 without answer, p50 %3 ms, p99 %4 ms, max %5 ms")
        .arg(v.size())
        .arg(unanswered)
        .arg(at(0.5), 0, 'f', 1)
        .arg(at(0.99), 0, 'f', 1)
        .arg(double(v.back()) / 1000.0, 0, 'f', 1);
}
