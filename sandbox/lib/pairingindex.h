#pragma once

#include <QtGlobal>
#include <algorithm>
#include <cstddef>
#include <memory>
#include <queue>
#include <shared_mutex>
#include <vector>

// In-memory index of live payee announcements by place and time: a grid of
// cells twice the pairing distance wide, so that a query looks at the two to
// six cells around the payer instead of every announcement; a heap in expiry
// order lets the purge drop what ran out without a scan. Each cell is a slot
// of an open-addressing table holding its first two announcements; a tag
// byte per slot tells which slots may hold a cell, so a query waits only on
// the lines of occupied cells, and fetches them all at once.
// Safe for concurrent use.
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
    ~PairingIndex();
    PairingIndex(const PairingIndex&) = delete;
    PairingIndex& operator=(const PairingIndex&) = delete;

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

    // A crowded cell's further entries in one block: its size, then the
    // times packed together so that a query skips those outside its window
    // touching only the times, then the entries.
    struct Spill;
    // Two cache lines: nearly every cell holds one or two announcements,
    // which then need no fetch beyond the slot; the rest spill, one fetch on.
    static constexpr int kInline = 2;
    struct alignas(128) Slot
    {
        CellKey key;
        Spill* spill;     // owned; null when all entries are inline
        quint32 count;    // entries inline
        Entry first[kInline];
    };
    struct SlotsFree
    {
        void operator()(Slot* p) const;
    };
    struct Expiry
    {
        qint64 expiresMs;
        CellKey cell;
        bool operator>(const Expiry& o) const { return expiresMs > o.expiresMs; }
    };

    static quint64 hash(CellKey k);
    static quint8 tagOf(quint64 h) { return std::max<quint8>(quint8(h >> 56), 1); }   // 0 marks a free slot
    std::size_t findSlot(CellKey k) const;   // the slot holding k, or npos
    std::size_t findSlotFrom(CellKey k, quint8 tag, std::size_t i) const;
    void eraseSlot(std::size_t i);
    void allocate(std::size_t slots);
    void grow();

    const double m_distance;
    const qint64 m_windowMs;
    const double m_cellDeg;
    mutable std::shared_mutex m_mutex;
    std::unique_ptr<Slot[], SlotsFree> m_slots;   // power-of-two size, linear probing
    std::unique_ptr<quint8[]> m_tags;               // one per slot, 0 when free
    std::size_t m_capacity = 0;
    std::size_t m_used = 0;
    std::priority_queue<Expiry, std::vector<Expiry>, std::greater<Expiry>> m_expiries;
    std::size_t m_size = 0;
};
