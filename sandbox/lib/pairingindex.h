#pragma once

#include <QtGlobal>
#include <cstddef>
#include <memory>
#include <memory_resource>
#include <queue>
#include <shared_mutex>
#include <vector>

// In-memory index of live payee announcements by place and time: a grid of
// cells twice the pairing distance wide, so that a query looks at the two to
// six cells around the payer instead of every announcement; a heap in expiry
// order lets the purge drop what ran out without a scan.
//
// The grid is an open-addressing table of small slots (a cell and its block)
// and each cell keeps its announcements in one block ordered by time: a
// query about the present finds the few whose time fits among the newest,
// so a crowded cell costs little more than an empty one, and a lone
// announcement fills one cache line.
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

    // A cell's announcements: its size, then their times, then the entries.
    struct Block;
    struct Slot
    {
        CellKey key;
        Block* block;   // null marks a free slot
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
    std::size_t findSlot(CellKey k) const;   // the slot holding k, or npos
    std::size_t findSlotFrom(CellKey k, std::size_t i) const;
    void eraseSlot(std::size_t i);
    void allocate(std::size_t slots);
    void grow();
    Block* makeBlock(quint32 capacity);
    void freeBlock(Block* b);
    void addTo(std::size_t slot, const Entry& e);
    void noteFill(std::size_t slot);

    const double m_distance;
    const qint64 m_windowMs;
    const double m_cellDeg;
    mutable std::shared_mutex m_mutex;
    std::unique_ptr<Slot[], SlotsFree> m_slots;   // power-of-two size, linear probing
    // How many each slot's block holds (to 65535), fetched with the slot so
    // that a query can fetch the newest entries of a block with its first line.
    std::unique_ptr<quint16[]> m_fill;
    std::size_t m_capacity = 0;
    std::size_t m_used = 0;
    // Blocks of a few sizes, reused as cells fill and empty.
    std::unique_ptr<std::pmr::memory_resource> m_blockPages;
    std::unique_ptr<std::pmr::unsynchronized_pool_resource> m_blocks;
    std::priority_queue<Expiry, std::vector<Expiry>, std::greater<Expiry>> m_expiries;
    std::size_t m_size = 0;
};
