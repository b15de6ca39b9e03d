#pragma once

#include <QtGlobal>
#include <cstddef>
#include <queue>
#include <shared_mutex>
#include <vector>

// In-memory index of live payee announcements by place and time: a grid of
// cells twice the pairing distance wide, each holding its live announcements,
// so that a query looks at the two to six cells around the payer instead of
// every announcement; a heap in expiry order lets the purge drop what ran out
// without a scan. The cells sit in one open-addressing table, so that a
// query's few memory fetches can be issued together. Safe for concurrent use.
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
    // Drops the entries that have expired.
    void purgeExpired(qint64 nowMs);
    std::size_t size() const;

    double distanceMeters() const { return m_distance; }
    qint64 timeWindowMs() const { return m_windowMs; }

    // Great-circle distance on a sphere of the earth's mean radius.
    static double haversineMeters(double lat1, double lon1, double lat2, double lon2);

private:
    using CellKey = quint64;   // latitude cell in the high half, longitude cell in the low half
    CellKey cellOf(double lat, double lon) const;
    qint32 latCell(double lat) const;
    qint32 lonCell(double lon) const;
    static CellKey key(qint32 latCell, qint32 lonCell);

    struct Slot
    {
        CellKey key;
        std::vector<Entry> entries;
    };
    struct Expiry
    {
        qint64 expiresMs;
        CellKey cell;
        bool operator>(const Expiry& o) const { return expiresMs > o.expiresMs; }
    };

    std::size_t home(CellKey k) const;
    std::size_t findSlot(CellKey k) const;   // the slot holding k, or npos
    Slot& slotFor(CellKey k);                 // holding k, made when absent
    void eraseSlot(std::size_t i);
    void grow();

    const double m_distance;
    const qint64 m_windowMs;
    const double m_cellDeg;
    mutable std::shared_mutex m_mutex;
    std::vector<Slot> m_slots;   // power-of-two size, linear probing
    std::size_t m_used = 0;
    std::priority_queue<Expiry, std::vector<Expiry>, std::greater<Expiry>> m_expiries;
    std::size_t m_size = 0;
};
