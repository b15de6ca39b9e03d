#include "sandbox/lib/pairingindex.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <type_traits>
#include <unordered_set>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
constexpr double kEarthRadius = 6371008.8;
// Shortest length of one degree of latitude, so the cell span never falls
// short of the distance.
constexpr double kMetersPerDegreeMin = 110574.0;
constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;
// Large tables sit on huge pages: with small ones every random cell would
// also miss the TLB, which costs about as much again as the fetch itself.
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kMinSlots = 1024;
// Blocks are powers of two from one cache line up; the largest that the
// pool keeps for reuse, larger ones come and go alone.
constexpr unsigned kSmallestBlockLog2 = 6;
constexpr std::size_t kLargestPooledBlock = std::size_t(64) << 10;
// Past this many announcements in one cell, one that comes out of time
// order is appended instead of put in place: a bounded cost per insert,
// and queries of that cell then look at every one.
constexpr quint32 kOrderedLimit = 4096;

// The one distance formula, with the first point's cosine worked out by the
// caller so that a query pays it once.
inline double haversineFrom(double lat1, double lon1, double cosLat1, double lat2, double lon2)
{
    const double sLat = std::sin((lat2 - lat1) * kRad / 2);
    const double sLon = std::sin((lon2 - lon1) * kRad / 2);
    const double a = sLat * sLat + cosLat1 * std::cos(lat2 * kRad) * sLon * sLon;
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

// Memory for the block pool: chunks of huge-page size and more are aligned
// to it and advised to use huge pages, for the same reason as the table.
class HugePageChunks final : public std::pmr::memory_resource
{
    void* do_allocate(std::size_t bytes, std::size_t alignment) override
    {
        if (bytes < kHugePage)
            return ::operator new(bytes, std::align_val_t(std::max(alignment, alignof(std::max_align_t))));
        void* p = nullptr;
        if (posix_memalign(&p, kHugePage, bytes) != 0)
            throw std::bad_alloc();
#ifdef __linux__
        madvise(p, bytes & ~(kHugePage - 1), MADV_HUGEPAGE);   // advice only
#endif
        return p;
    }
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override
    {
        if (bytes < kHugePage)
            ::operator delete(p, bytes, std::align_val_t(std::max(alignment, alignof(std::max_align_t))));
        else
            std::free(p);
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};
} // namespace

// Entries by time, oldest first, while `ordered`.
struct PairingIndex::Block
{
    quint32 size;
    quint8 log2Bytes;
    bool ordered;

    std::size_t bytes() const { return std::size_t(1) << log2Bytes; }
    quint32 capacity() const { return capacityFor(log2Bytes); }
    static quint32 capacityFor(unsigned log2Bytes)
    {
        return quint32(((std::size_t(1) << log2Bytes) - sizeof(Block)) / sizeof(Entry));
    }
    Entry* entries() { return reinterpret_cast<Entry*>(this + 1); }
    const Entry* entries() const { return reinterpret_cast<const Entry*>(this + 1); }

    quint32 dropExpired(qint64 nowMs)   // how many were dropped; keeps the order
    {
        quint32 kept = 0;
        Entry* e = entries();
        for (quint32 i = 0; i < size; ++i) {
            if (e[i].expiresMs > nowMs)
                e[kept++] = e[i];
        }
        const quint32 dropped = size - kept;
        size = kept;
        return dropped;
    }
    // The first entry whose time is not before t. Queries ask
    // about the present, so the answer is near the end: a search that
    // gallops back from there touches only the newest entries.
    quint32 firstNotBefore(qint64 t) const
    {
        const Entry* e = entries();
        quint32 hi = size, step = 1;
        while (hi > 0 && e[hi - 1].timeMs >= t) {
            const quint32 lo = hi > step ? hi - step : 0;
            if (e[lo].timeMs >= t) {
                hi = lo;
                step *= 2;
                continue;
            }
            // e[lo] is before t and e[hi - 1] is not: the first lies between.
            return quint32(std::lower_bound(e + lo + 1, e + hi, t, [](const Entry& a, qint64 v) { return a.timeMs < v; })
                           - e);
        }
        return hi;
    }
};

static_assert(sizeof(PairingIndex::Entry) % alignof(qint64) == 0);

void PairingIndex::SlotsFree::operator()(Slot* p) const
{
    std::free(p);
}

PairingIndex::PairingIndex(double distanceMeters, qint64 timeWindowMs)
    : m_distance(distanceMeters),
      m_windowMs(std::max<qint64>(timeWindowMs, 1)),
      m_cellDeg(std::max(2 * distanceMeters / kMetersPerDegreeMin, 1e-5)),
      m_blockPages(std::make_unique<HugePageChunks>()),
      m_blocks(std::make_unique<std::pmr::unsynchronized_pool_resource>(
          std::pmr::pool_options{std::size_t(1) << 15, kLargestPooledBlock}, m_blockPages.get()))
{
    static_assert(sizeof(Block) + sizeof(Entry) <= std::size_t(1) << kSmallestBlockLog2,
                  "a lone announcement fits one cache line");
    allocate(kMinSlots);
}

PairingIndex::~PairingIndex()
{
    for (std::size_t i = 0; i < m_capacity; ++i)
        if (m_slots[i].block)
            freeBlock(m_slots[i].block);
}

void PairingIndex::allocate(std::size_t slots)
{
    const std::size_t bytes = slots * sizeof(Slot);
    const std::size_t align = bytes >= kHugePage ? kHugePage : 64;
    auto* p = static_cast<Slot*>(std::aligned_alloc(align, bytes));
    if (!p)
        std::abort();   // out of memory: nothing sensible is left to do
#ifdef __linux__
    if (align == kHugePage)
        madvise(p, bytes, MADV_HUGEPAGE);
#endif
    std::memset(static_cast<void*>(p), 0, bytes);   // all free
    m_slots.reset(p);
    m_fill = std::make_unique<quint16[]>(slots);
    m_capacity = slots;
}

PairingIndex::Block* PairingIndex::makeBlock(quint32 capacity)
{
    unsigned log2 = kSmallestBlockLog2;
    while (Block::capacityFor(log2) < capacity)
        ++log2;
    auto* b = static_cast<Block*>(m_blocks->allocate(std::size_t(1) << log2, 64));
    b->size = 0;
    b->log2Bytes = quint8(log2);
    b->ordered = true;
    return b;
}

void PairingIndex::freeBlock(Block* b)
{
    m_blocks->deallocate(b, b->bytes(), 64);
}

quint64 PairingIndex::hash(CellKey k)
{
    quint64 x = k + 0x9E3779B97F4A7C15ull;   // splitmix64
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::size_t PairingIndex::findSlotFrom(CellKey k, std::size_t i) const
{
    const std::size_t mask = m_capacity - 1;
    for (;; i = (i + 1) & mask) {
        const Slot& s = m_slots[i];
        if (!s.block)
            return kNone;
        if (s.key == k)
            return i;
    }
}

std::size_t PairingIndex::findSlot(CellKey k) const
{
    return findSlotFrom(k, std::size_t(hash(k)) & (m_capacity - 1));
}

void PairingIndex::grow()
{
    std::unique_ptr<Slot[], SlotsFree> old = std::move(m_slots);
    const std::unique_ptr<quint16[]> oldFill = std::move(m_fill);
    const std::size_t oldCapacity = m_capacity;
    allocate(oldCapacity * 2);
    const std::size_t mask = m_capacity - 1;
    for (std::size_t j = 0; j < oldCapacity; ++j) {
        const Slot& s = old[j];
        if (!s.block)
            continue;
        std::size_t i = std::size_t(hash(s.key)) & mask;
        while (m_slots[i].block)
            i = (i + 1) & mask;
        m_slots[i] = s;
        m_fill[i] = oldFill[j];
    }
}

void PairingIndex::eraseSlot(std::size_t i)
{
    freeBlock(m_slots[i].block);
    m_slots[i].block = nullptr;
    m_fill[i] = 0;
    // Backward-shift deletion keeps every probe sequence unbroken.
    const std::size_t mask = m_capacity - 1;
    std::size_t j = i;
    for (;;) {
        j = (j + 1) & mask;
        if (!m_slots[j].block)
            break;
        const std::size_t k = std::size_t(hash(m_slots[j].key)) & mask;
        const bool between = i <= j ? (i < k && k <= j) : (i < k || k <= j);
        if (between)
            continue;
        m_slots[i] = m_slots[j];
        m_fill[i] = m_fill[j];
        m_slots[j].block = nullptr;
        i = j;
    }
    --m_used;
}

double PairingIndex::haversineMeters(double lat1, double lon1, double lat2, double lon2)
{
    return haversineFrom(lat1, lon1, std::cos(lat1 * kRad), lat2, lon2);
}

qint32 PairingIndex::latCell(double lat) const { return qint32(std::floor(lat / m_cellDeg)); }
qint32 PairingIndex::lonCell(double lon) const { return qint32(std::floor(lon / m_cellDeg)); }

PairingIndex::CellKey PairingIndex::key(qint32 la, qint32 lo)
{
    return (CellKey(quint32(la)) << 32) | CellKey(quint32(lo));
}

PairingIndex::CellKey PairingIndex::cellOf(double lat, double lon) const
{
    return key(latCell(lat), lonCell(lon));
}

void PairingIndex::addTo(std::size_t slot, const Entry& e)
{
    Block* b = m_slots[slot].block;
    if (b->size == b->capacity()) {
        Block* bigger = makeBlock(b->capacity() + 1);
        bigger->size = b->size;
        bigger->ordered = b->ordered;
        std::memcpy(static_cast<void*>(bigger->entries()), b->entries(), b->size * sizeof(Entry));
        freeBlock(b);
        m_slots[slot].block = b = bigger;
    }
    Entry* entries = b->entries();
    quint32 at = b->size;
    // Announcements come in about the order they were made, so the place is
    // nearly always the end.
    if (b->ordered && at > 0 && entries[at - 1].timeMs > e.timeMs) {
        if (b->size >= kOrderedLimit) {
            b->ordered = false;
        } else {
            at = quint32(std::upper_bound(entries, entries + b->size, e.timeMs,
                                          [](qint64 v, const Entry& a) { return v < a.timeMs; })
                         - entries);
            std::memmove(static_cast<void*>(entries + at + 1), entries + at, (b->size - at) * sizeof(Entry));
        }
    }
    entries[at] = e;
    ++b->size;
    noteFill(slot);
}

void PairingIndex::noteFill(std::size_t slot)
{
    const Block* b = m_slots[slot].block;
    m_fill[slot] = quint16(std::min<quint32>(b ? b->size : 0, 0xFFFF));
}

void PairingIndex::insert(const Entry& e)
{
    const CellKey k = cellOf(e.latitude, e.longitude);
    std::unique_lock lock(m_mutex);
    if (const std::size_t at = findSlot(k); at != kNone) {
        addTo(at, e);
    } else {
        if ((m_used + 1) * 2 > m_capacity)
            grow();
        const std::size_t mask = m_capacity - 1;
        std::size_t i = std::size_t(hash(k)) & mask;
        while (m_slots[i].block)
            i = (i + 1) & mask;
        m_slots[i].key = k;
        m_slots[i].block = makeBlock(1);
        addTo(i, e);
        ++m_used;
    }
    m_expiries.push({e.expiresMs, k});
    ++m_size;
}

std::vector<PairingIndex::Match> PairingIndex::query(double latitude, double longitude, qint64 timeMs,
                                                     qint64 nowMs) const
{
    const double dLat = m_distance / kMetersPerDegreeMin;
    const double edgeLat = std::min(89.9, std::abs(latitude) + dLat);
    const double cosEdge = std::max(std::cos(edgeLat * kRad), 0.01);
    const double dLon = std::min(dLat / cosEdge, 180.0);
    const double cosLat = std::cos(latitude * kRad);

    const qint32 lat0 = latCell(latitude - dLat);
    const qint32 lat1 = latCell(latitude + dLat);
    // Longitude ranges, split where the circle crosses the antimeridian.
    std::pair<double, double> lonRanges[3];
    int ranges = 0;
    const double lo = longitude - dLon;
    const double hi = longitude + dLon;
    if (hi - lo >= 360.0) {
        lonRanges[ranges++] = {-180.0, 180.0};
    } else {
        lonRanges[ranges++] = {std::max(lo, -180.0), std::min(hi, 180.0)};
        if (lo < -180.0)
            lonRanges[ranges++] = {lo + 360.0, 180.0};
        if (hi > 180.0)
            lonRanges[ranges++] = {-180.0, hi - 360.0};
    }
    // A cheap box test spares most entries the great-circle distance.
    const double boxLat = dLat * 1.01;
    const double boxLon = dLon * 1.01;
    const qint64 earliest = timeMs - m_windowMs;
    const qint64 latest = timeMs + m_windowMs;

    // Near the pole a degree of longitude shrinks fast; elsewhere a plane
    // through the query point is as good as the sphere for a kilometre or so.
    const bool flat = std::abs(latitude) <= 80.0 && m_distance <= 20000.0;
    const double sinLat = std::sin(latitude * kRad);

    // Matches gather on the stack, one per group (its newest announcement);
    // past its room they pile up unsorted and are sorted out at the end.
    constexpr int kOnStack = 32;
    static_assert(std::is_trivially_copyable_v<Match> && std::is_trivially_destructible_v<Match>);
    alignas(Match) unsigned char room[kOnStack * sizeof(Match)];   // left unset: most queries match nothing
    Match* const stack = reinterpret_cast<Match*>(room);
    int stacked = 0;
    std::vector<Match> more;
    const auto newer = [](const Entry& a, const Entry& b) {
        return a.timeMs != b.timeMs ? a.timeMs > b.timeMs : a.id > b.id;
    };
    auto keep = [&](const Entry& e, double d) {
        for (int i = 0; i < stacked; ++i) {
            if (stack[i].entry.groupKey == e.groupKey) {
                if (newer(e, stack[i].entry))
                    stack[i] = {e, d};
                return;
            }
        }
        if (stacked < kOnStack)
            new (stack + stacked++) Match{e, d};
        else
            more.push_back({e, d});
    };
    // The times are checked before: only what they cannot tell.
    auto consider = [&](const Entry& e) {
        if (e.expiresMs <= nowMs)
            return;
        const double dLatDeg = e.latitude - latitude;
        if (std::abs(dLatDeg) > boxLat)
            return;
        double dl = std::abs(e.longitude - longitude);
        if (dl > 180.0)
            dl = 360.0 - dl;
        if (dl > boxLon)
            return;
        double d;
        if (flat) {
            // The cosine at the middle latitude from the query's own, to the
            // second order; the error is far below a millimetre at these
            // distances, and the great circle decides any that come close.
            const double h = dLatDeg * kRad / 2;
            const double cosMid = cosLat - sinLat * h - cosLat * h * h / 2;
            const double y = dLatDeg * kRad;
            const double x = dl * kRad * cosMid;
            d = kEarthRadius * std::sqrt(x * x + y * y);
            if (std::abs(d - m_distance) <= 1e-5 * m_distance + 1e-3)
                d = haversineFrom(latitude, longitude, cosLat, e.latitude, e.longitude);
        } else {
            d = haversineFrom(latitude, longitude, cosLat, e.latitude, e.longitude);
        }
        if (d <= m_distance)
            keep(e, d);
    };
    {
        std::shared_lock lock(m_mutex);
        // Gather the cells first and fetch their slots together, then their
        // blocks together: two round trips serve a query however many cells
        // it looks at.
        constexpr int kBatch = 64;
        const std::size_t mask = m_capacity - 1;
        CellKey keys[kBatch];
        std::size_t homes[kBatch];
        const Block* blocks[kBatch];
        int n = 0;
        auto flush = [&] {
            for (int i = 0; i < n; ++i) {
                homes[i] = std::size_t(hash(keys[i])) & mask;
                __builtin_prefetch(&m_slots[homes[i]]);
                __builtin_prefetch(&m_fill[homes[i]]);
            }
            // Each block's first line, and the newest of its entries, which a
            // query of the present moment wants, all at once.
            quint32 fills[kBatch];
            for (int i = 0; i < n; ++i) {
                const std::size_t at = findSlotFrom(keys[i], homes[i]);
                blocks[i] = at == kNone ? nullptr : m_slots[at].block;
                if (!blocks[i])
                    continue;
                fills[i] = m_fill[at];
                const char* first = reinterpret_cast<const char*>(blocks[i]);
                __builtin_prefetch(first);
                const Entry* newest = blocks[i]->entries() + fills[i];
                const char* from = reinterpret_cast<const char*>(newest - std::min<quint32>(fills[i], 24));
                for (const char* line = std::max(from, first + 64); line < reinterpret_cast<const char*>(newest);
                     line += 64)
                    __builtin_prefetch(line);
            }
            for (int i = 0; i < n; ++i) {
                const Block* b = blocks[i];
                if (!b)
                    continue;
                const Entry* entries = b->entries();
                if (!b->ordered) {
                    for (quint32 k = 0; k < b->size; ++k) {
                        if (entries[k].timeMs >= earliest && entries[k].timeMs <= latest)
                            consider(entries[k]);
                    }
                    continue;
                }
                // Only the run whose times fit the window.
                for (quint32 k = b->firstNotBefore(earliest); k < b->size && entries[k].timeMs <= latest; ++k)
                    consider(entries[k]);
            }
            n = 0;
        };
        for (qint32 la = lat0; la <= lat1; ++la)
            for (int r = 0; r < ranges; ++r)
                for (qint32 lc = lonCell(lonRanges[r].first), end = lonCell(lonRanges[r].second); lc <= end; ++lc) {
                    keys[n++] = key(la, lc);
                    if (n == kBatch)
                        flush();
                }
        flush();
    }
    std::vector<Match> found;
    found.reserve(size_t(stacked) + more.size());
    found.insert(found.end(), stack, stack + stacked);
    if (!more.empty()) {
        // Newest announcement per group wins.
        found.insert(found.end(), more.begin(), more.end());
        std::sort(found.begin(), found.end(), [&](const Match& a, const Match& b) {
            if (a.entry.groupKey != b.entry.groupKey)
                return a.entry.groupKey < b.entry.groupKey;
            return newer(a.entry, b.entry);
        });
        found.erase(std::unique(found.begin(), found.end(),
                                [](const Match& a, const Match& b) { return a.entry.groupKey == b.entry.groupKey; }),
                    found.end());
    }
    // Nearest first.
    if (found.size() > 1) {
        std::sort(found.begin(), found.end(), [](const Match& a, const Match& b) {
            if (a.distanceMeters != b.distanceMeters)
                return a.distanceMeters < b.distanceMeters;
            return a.entry.id < b.entry.id;
        });
    }
    return found;
}

void PairingIndex::purgeExpired(qint64 nowMs)
{
    std::unique_lock lock(m_mutex);
    std::unordered_set<CellKey> touched;
    while (!m_expiries.empty() && m_expiries.top().expiresMs <= nowMs) {
        touched.insert(m_expiries.top().cell);
        m_expiries.pop();
    }
    // Each touched cell is compacted once.
    for (const CellKey k : touched) {
        const std::size_t i = findSlot(k);
        if (i == kNone)
            continue;
        Block* b = m_slots[i].block;
        m_size -= b->dropExpired(nowMs);
        if (b->size == 0) {
            eraseSlot(i);
            continue;
        }
        noteFill(i);
        // A crowd that left gives its room back.
        if (b->log2Bytes > kSmallestBlockLog2 && b->size <= Block::capacityFor(b->log2Bytes - 2u)) {
            Block* smaller = makeBlock(b->size);
            smaller->size = b->size;
            smaller->ordered = b->ordered;
            std::memcpy(static_cast<void*>(smaller->entries()), b->entries(), b->size * sizeof(Entry));
            freeBlock(b);
            m_slots[i].block = smaller;
        }
    }
}

std::size_t PairingIndex::size() const
{
    std::shared_lock lock(m_mutex);
    return m_size;
}
