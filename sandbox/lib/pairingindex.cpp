#include "sandbox/lib/pairingindex.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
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

// The one distance formula, with the first point's cosine worked out by the
// caller so that a query pays it once.
inline double haversineFrom(double lat1, double lon1, double cosLat1, double lat2, double lon2)
{
    const double sLat = std::sin((lat2 - lat1) * kRad / 2);
    const double sLon = std::sin((lon2 - lon1) * kRad / 2);
    const double a = sLat * sLat + cosLat1 * std::cos(lat2 * kRad) * sLon * sLon;
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}
} // namespace


void PairingIndex::SlotsFree::operator()(Slot* p) const
{
    std::free(p);
}

PairingIndex::PairingIndex(double distanceMeters, qint64 timeWindowMs)
    : m_distance(distanceMeters),
      m_windowMs(std::max<qint64>(timeWindowMs, 1)),
      m_cellDeg(std::max(2 * distanceMeters / kMetersPerDegreeMin, 1e-5))
{
    allocate(kMinSlots);
}

void PairingIndex::allocate(std::size_t slots)
{
    static_assert(sizeof(Slot) == 128);
    const std::size_t bytes = slots * sizeof(Slot);
    const std::size_t align = bytes >= kHugePage ? kHugePage : alignof(Slot);
    auto* p = static_cast<Slot*>(std::aligned_alloc(align, bytes));
    if (!p)
        std::abort();   // out of memory: nothing sensible is left to do
#ifdef __linux__
    if (align == kHugePage)
        madvise(p, bytes, MADV_HUGEPAGE);
#endif
    m_slots.reset(p);
    m_tags = std::make_unique<quint8[]>(slots);   // zeroed: all free
    m_capacity = slots;
}

quint64 PairingIndex::hash(CellKey k)
{
    quint64 x = k + 0x9E3779B97F4A7C15ull;   // splitmix64
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::size_t PairingIndex::findSlotFrom(CellKey k, quint8 tag, std::size_t i) const
{
    const std::size_t mask = m_capacity - 1;
    for (;; i = (i + 1) & mask) {
        const quint8 t = m_tags[i];
        if (t == 0)
            return kNone;
        if (t == tag && m_slots[i].key == k)
            return i;
    }
}

std::size_t PairingIndex::findSlot(CellKey k) const
{
    const quint64 h = hash(k);
    return findSlotFrom(k, tagOf(h), std::size_t(h) & (m_capacity - 1));
}

void PairingIndex::grow()
{
    std::unique_ptr<Slot[], SlotsFree> old = std::move(m_slots);
    const std::unique_ptr<quint8[]> oldTags = std::move(m_tags);
    const std::size_t oldCapacity = m_capacity;
    allocate(oldCapacity * 2);
    const std::size_t mask = m_capacity - 1;
    for (std::size_t j = 0; j < oldCapacity; ++j) {
        if (oldTags[j] == 0)
            continue;
        const Slot& s = old[j];
        std::size_t i = std::size_t(hash(s.key)) & mask;
        while (m_tags[i] != 0)
            i = (i + 1) & mask;
        m_slots[i] = s;
        m_tags[i] = oldTags[j];
    }
}

struct PairingIndex::Spill
{
    quint32 size;
    quint32 capacity;

    qint64* times() { return reinterpret_cast<qint64*>(this + 1); }
    const qint64* times() const { return reinterpret_cast<const qint64*>(this + 1); }
    Entry* entries() { return reinterpret_cast<Entry*>(times() + capacity); }
    const Entry* entries() const { return reinterpret_cast<const Entry*>(times() + capacity); }

    static Spill* make(quint32 capacity, const Spill* from)
    {
        auto* s = static_cast<Spill*>(std::malloc(sizeof(Spill) + capacity * (sizeof(qint64) + sizeof(Entry))));
        if (!s)
            std::abort();   // out of memory: nothing sensible is left to do
        s->size = from ? from->size : 0;
        s->capacity = capacity;
        if (from) {
            std::memcpy(s->times(), from->times(), from->size * sizeof(qint64));
            std::memcpy(static_cast<void*>(s->entries()), from->entries(), from->size * sizeof(Entry));
        }
        return s;
    }
    static void push(Spill*& s, const Entry& e)
    {
        if (!s || s->size == s->capacity) {
            Spill* bigger = make(s ? s->capacity * 2 : 4, s);
            std::free(s);
            s = bigger;
        }
        s->times()[s->size] = e.timeMs;
        s->entries()[s->size] = e;
        ++s->size;
    }
    Entry pop()
    {
        --size;
        return entries()[size];
    }
    quint32 dropExpired(qint64 nowMs)   // how many were dropped
    {
        quint32 kept = 0;
        qint64* t = times();
        Entry* e = entries();
        for (quint32 i = 0; i < size; ++i) {
            if (e[i].expiresMs <= nowMs)
                continue;
            e[kept] = e[i];
            t[kept] = t[i];
            ++kept;
        }
        const quint32 dropped = size - kept;
        size = kept;
        return dropped;
    }
};

static_assert(alignof(PairingIndex::Entry) <= sizeof(qint64));

PairingIndex::~PairingIndex()
{
    for (std::size_t i = 0; i < m_capacity; ++i)
        if (m_tags[i] != 0)
            std::free(m_slots[i].spill);
}

void PairingIndex::eraseSlot(std::size_t i)
{
    std::free(m_slots[i].spill);
    m_slots[i].spill = nullptr;
    // Backward-shift deletion keeps every probe sequence unbroken.
    const std::size_t mask = m_capacity - 1;
    std::size_t j = i;
    for (;;) {
        j = (j + 1) & mask;
        if (m_tags[j] == 0)
            break;
        const std::size_t k = std::size_t(hash(m_slots[j].key)) & mask;
        const bool between = i <= j ? (i < k && k <= j) : (i < k || k <= j);
        if (between)
            continue;
        m_slots[i] = m_slots[j];
        m_tags[i] = m_tags[j];
        i = j;
    }
    m_tags[i] = 0;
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

void PairingIndex::insert(const Entry& e)
{
    const CellKey k = cellOf(e.latitude, e.longitude);
    std::unique_lock lock(m_mutex);
    if (const std::size_t at = findSlot(k); at != kNone) {
        Slot& s = m_slots[at];
        if (s.count < kInline) {
            s.first[s.count++] = e;
        } else {
            Spill::push(s.spill, e);
        }
    } else {
        if ((m_used + 1) * 2 > m_capacity)
            grow();
        const std::size_t mask = m_capacity - 1;
        const quint64 h = hash(k);
        std::size_t i = std::size_t(h) & mask;
        while (m_tags[i] != 0)
            i = (i + 1) & mask;
        m_tags[i] = tagOf(h);
        m_slots[i].key = k;
        m_slots[i].spill = nullptr;
        m_slots[i].count = 1;
        m_slots[i].first[0] = e;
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

    std::vector<Match> found;
    auto consider = [&](const Entry& e) {
        if (e.expiresMs <= nowMs || std::llabs(e.timeMs - timeMs) > m_windowMs)
            return;
        if (std::abs(e.latitude - latitude) > boxLat)
            return;
        double dl = std::abs(e.longitude - longitude);
        if (dl > 180.0)
            dl = 360.0 - dl;
        if (dl > boxLon)
            return;
        const double d = haversineFrom(latitude, longitude, cosLat, e.latitude, e.longitude);
        if (d <= m_distance)
            found.push_back({e, d});
    };
    {
        std::shared_lock lock(m_mutex);
        // Gather the cells first, find their slots by tag alone and fetch
        // those lines together: a cell's first entry comes with its slot, so
        // one round trip serves most queries, and empty cells cost none.
        constexpr int kBatch = 64;
        const std::size_t mask = m_capacity - 1;
        CellKey keys[kBatch];
        std::size_t at[kBatch];
        quint8 tags[kBatch];
        int n = 0;
        quint64 hashes[kBatch];
        auto flush = [&] {
            // The home slot along with its tag: a cell is nearly always
            // found there, so its line need not wait for the tag.
            for (int i = 0; i < n; ++i) {
                hashes[i] = hash(keys[i]);
                const std::size_t j = std::size_t(hashes[i]) & mask;
                __builtin_prefetch(&m_tags[j]);
                const char* line = reinterpret_cast<const char*>(&m_slots[j]);
                __builtin_prefetch(line);
                __builtin_prefetch(line + 64);
            }
            for (int i = 0; i < n; ++i) {
                const quint64 h = hashes[i];
                tags[i] = tagOf(h);
                // Every slot whose tag matches, so that a false match costs
                // no extra round trip.
                at[i] = kNone;
                for (std::size_t j = std::size_t(h) & mask; m_tags[j] != 0; j = (j + 1) & mask) {
                    if (m_tags[j] != tags[i])
                        continue;
                    if (at[i] == kNone)
                        at[i] = j;
                    const char* line = reinterpret_cast<const char*>(&m_slots[j]);
                    __builtin_prefetch(line);
                    __builtin_prefetch(line + 64);
                }
            }
            for (int i = 0; i < n; ++i) {
                if (at[i] != kNone)
                    at[i] = findSlotFrom(keys[i], tags[i], at[i]);
                if (at[i] != kNone && m_slots[at[i]].spill)
                    __builtin_prefetch(m_slots[at[i]].spill);
            }
            // Crowded cells: all their times at once, then only the entries
            // whose time fits, again all at once.
            bool spills = false;
            for (int i = 0; i < n; ++i) {
                if (at[i] == kNone || !m_slots[at[i]].spill)
                    continue;
                spills = true;
                const Spill* spill = m_slots[at[i]].spill;
                const char* begin = reinterpret_cast<const char*>(spill);
                const char* end = reinterpret_cast<const char*>(spill->times() + spill->size);
                for (const char* line = begin + 64; line < end; line += 64)
                    __builtin_prefetch(line);
            }
            constexpr int kPending = 128;
            const Entry* pending[kPending];
            int pendingCount = 0;
            if (spills) {
                for (int i = 0; i < n; ++i) {
                    if (at[i] == kNone || !m_slots[at[i]].spill)
                        continue;
                    const Spill* spill = m_slots[at[i]].spill;
                    const qint64* times = spill->times();
                    for (quint32 k = 0; k < spill->size; ++k) {
                        if (std::llabs(times[k] - timeMs) > m_windowMs)
                            continue;
                        const Entry* e = spill->entries() + k;
                        if (pendingCount < kPending) {
                            __builtin_prefetch(e);
                            pending[pendingCount++] = e;
                        } else {
                            consider(*e);
                        }
                    }
                }
            }
            for (int i = 0; i < n; ++i) {
                if (at[i] == kNone)
                    continue;
                const Slot& s = m_slots[at[i]];
                for (quint32 k = 0; k < s.count; ++k)
                    consider(s.first[k]);
            }
            for (int i = 0; i < pendingCount; ++i)
                consider(*pending[i]);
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
    // Newest announcement per group wins; then nearest first.
    if (found.size() > 1) {
        std::sort(found.begin(), found.end(), [](const Match& a, const Match& b) {
            if (a.entry.groupKey != b.entry.groupKey)
                return a.entry.groupKey < b.entry.groupKey;
            if (a.entry.timeMs != b.entry.timeMs)
                return a.entry.timeMs > b.entry.timeMs;
            return a.entry.id > b.entry.id;
        });
        found.erase(std::unique(found.begin(), found.end(),
                                [](const Match& a, const Match& b) { return a.entry.groupKey == b.entry.groupKey; }),
                    found.end());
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
        Slot& s = m_slots[i];
        Spill* rest = s.spill;
        if (rest)
            m_size -= rest->dropExpired(nowMs);
        quint32 live = 0;
        for (quint32 j = 0; j < s.count; ++j) {
            if (s.first[j].expiresMs > nowMs)
                s.first[live++] = s.first[j];
            else
                --m_size;
        }
        // Refill the inline places from the spill.
        while (live < quint32(kInline) && rest && rest->size > 0)
            s.first[live++] = rest->pop();
        s.count = live;
        if (live == 0) {
            eraseSlot(i);
            continue;
        }
        if (rest && rest->size == 0) {
            std::free(rest);
            s.spill = nullptr;
        }
    }
}

std::size_t PairingIndex::size() const
{
    std::shared_lock lock(m_mutex);
    return m_size;
}
