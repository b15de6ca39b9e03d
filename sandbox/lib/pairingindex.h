#pragma once

#include <QtGlobal>
#include <cstddef>
#include <map>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

// In-memory index of live payee announcements by place and time: a grid of
// cells about the pairing distance wide, crossed with time buckets as long as
// the pairing time window, so that a query touches only the few neighbouring
// cells and buckets instead of every announcement. Safe for concurrent use.
class PairingIndex final
{
public:
    struct Entry
    {
        qint64 id = 0;         // announcement row
        qint64 groupKey = 0;   // one match per group (the payee's receiving account)
        double latitude = 0;
        double longitude = 0;
        qint64 timeMs = 0;     // when the payee shook
        qint64 expiresMs = 0;  // live until then
    };
    struct Match
    {
        Entry entry;
        double distanceMeters = 0;
    };

    PairingIndex(double distanceMeters, qint64 timeWindowMs);

    void insert(const Entry& e);
    // Live entries within the distance of the position whose time lies within
    // the window of timeMs; the newest per group, nearest first.
    std::vector<Match> query(double latitude, double longitude, qint64 timeMs, qint64 nowMs) const;
    // Drops the time buckets whose entries have all expired.
    void purgeExpired(qint64 nowMs);
    std::size_t size() const;

    double distanceMeters() const { return m_distance; }
    qint64 timeWindowMs() const { return m_windowMs; }

    // Great-circle distance on a sphere of the earth's mean radius.
    static double haversineMeters(double lat1, double lon1, double lat2, double lon2);

private:
    struct Key
    {
        qint32 latCell;
        qint32 lonCell;
        qint64 bucket;
        bool operator==(const Key& o) const
        {
            return latCell == o.latCell && lonCell == o.lonCell && bucket == o.bucket;
        }
    };
    struct KeyHash
    {
        std::size_t operator()(const Key& k) const noexcept;
    };
    struct Bucket
    {
        qint64 maxExpiresMs = 0;
        std::vector<Key> keys;
    };

    qint32 latCell(double lat) const;
    qint32 lonCell(double lon) const;

    const double m_distance;
    const qint64 m_windowMs;
    const double m_cellDeg;
    mutable std::shared_mutex m_mutex;
    std::unordered_map<Key, std::vector<Entry>, KeyHash> m_cells;
    std::map<qint64, Bucket> m_buckets;
    std::size_t m_size = 0;
};
