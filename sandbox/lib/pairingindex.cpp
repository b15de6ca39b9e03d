#include "sandbox/lib/pairingindex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace {
// No latitude or longitude maps to this cell.
constexpr quint64 kFree = 0x8000000080000000ull;
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
constexpr double kEarthRadius = 6371008.8;
// Shortest length of one degree of latitude, so the cell span never falls
// short of the distance.
constexpr double kMetersPerDegreeMin = 110574.0;
constexpr double kPi = 3.14159265358979323846;
} // namespace

PairingIndex::PairingIndex(double distanceMeters, qint64 timeWindowMs)
    : m_distance(distanceMeters),
      m_windowMs(std::max<qint64>(timeWindowMs, 1)),
      m_cellDeg(std::max(2 * distanceMeters / kMetersPerDegreeMin, 1e-5))
{
    m_slots.resize(1024);
    for (Slot& s : m_slots)
        s.key = kFree;
}

std::size_t PairingIndex::home(CellKey k) const
{
    quint64 x = k + 0x9E3779B97F4A7C15ull;   // splitmix64
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return std::size_t(x ^ (x >> 31)) & (m_slots.size() - 1);
}

std::size_t PairingIndex::findSlot(CellKey k) const
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = home(k);; i = (i + 1) & mask) {
        if (m_slots[i].key == k)
            return i;
        if (m_slots[i].key == kFree)
            return kNone;
    }
}

void PairingIndex::grow()
{
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.resize(old.size() * 2);
    for (Slot& s : m_slots)
        s.key = kFree;
    const std::size_t mask = m_slots.size() - 1;
    for (Slot& s : old) {
        if (s.key == kFree)
            continue;
        std::size_t i = home(s.key);
        while (m_slots[i].key != kFree)
            i = (i + 1) & mask;
        m_slots[i] = std::move(s);
    }
}

PairingIndex::Slot& PairingIndex::slotFor(CellKey k)
{
    if (const std::size_t at = findSlot(k); at != kNone)
        return m_slots[at];
    if ((m_used + 1) * 2 > m_slots.size())
        grow();
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = home(k);
    while (m_slots[i].key != kFree)
        i = (i + 1) & mask;
    m_slots[i].key = k;
    ++m_used;
    return m_slots[i];
}

void PairingIndex::eraseSlot(std::size_t i)
{
    // Backward-shift deletion keeps every probe sequence unbroken.
    const std::size_t mask = m_slots.size() - 1;
    std::size_t j = i;
    for (;;) {
        j = (j + 1) & mask;
        if (m_slots[j].key == kFree)
            break;
        const std::size_t k = home(m_slots[j].key);
        const bool between = i <= j ? (i < k && k <= j) : (i < k || k <= j);
        if (between)
            continue;
        m_slots[i] = std::move(m_slots[j]);
        i = j;
    }
    m_slots[i].key = kFree;
    m_slots[i].entries = std::vector<Entry>();
    --m_used;
}

double PairingIndex::haversineMeters(double lat1, double lon1, double lat2, double lon2)
{
    const double rad = kPi / 180.0;
    const double dLat = (lat2 - lat1) * rad;
    const double dLon = (lon2 - lon1) * rad;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(a)));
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
    slotFor(k).entries.push_back(e);
    m_expiries.push({e.expiresMs, k});
    ++m_size;
}

std::vector<PairingIndex::Match> PairingIndex::query(double latitude, double longitude, qint64 timeMs,
                                                     qint64 nowMs) const
{
    const double dLat = m_distance / kMetersPerDegreeMin;
    const double edgeLat = std::min(89.9, std::abs(latitude) + dLat);
    const double cosLat = std::max(std::cos(edgeLat * kPi / 180.0), 0.01);
    const double dLon = std::min(dLat / cosLat, 180.0);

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
    {
        std::shared_lock lock(m_mutex);
        // Gather the cells first and fetch their slots together; most are
        // empty, and the rest need one more fetch for their entries.
        CellKey keys[64];
        std::size_t at[64];
        std::vector<CellKey> many;
        int n = 0;
        for (qint32 la = lat0; la <= lat1; ++la)
            for (int r = 0; r < ranges; ++r)
                for (qint32 lc = lonCell(lonRanges[r].first), end = lonCell(lonRanges[r].second); lc <= end; ++lc) {
                    if (n < 64)
                        keys[n++] = key(la, lc);
                    else
                        many.push_back(key(la, lc));
                }
        for (int i = 0; i < n; ++i)
            __builtin_prefetch(&m_slots[home(keys[i])]);
        for (int i = 0; i < n; ++i) {
            at[i] = findSlot(keys[i]);
            if (at[i] != kNone && !m_slots[at[i]].entries.empty())
                __builtin_prefetch(m_slots[at[i]].entries.data());
        }
        auto scan = [&](const std::vector<Entry>& entries) {
            for (const Entry& e : entries) {
                if (e.expiresMs <= nowMs || std::llabs(e.timeMs - timeMs) > m_windowMs)
                    continue;
                if (std::abs(e.latitude - latitude) > boxLat)
                    continue;
                double dl = std::abs(e.longitude - longitude);
                if (dl > 180.0)
                    dl = 360.0 - dl;
                if (dl > boxLon)
                    continue;
                const double d = haversineMeters(latitude, longitude, e.latitude, e.longitude);
                if (d <= m_distance)
                    found.push_back({e, d});
            }
        };
        for (int i = 0; i < n; ++i)
            if (at[i] != kNone)
                scan(m_slots[at[i]].entries);
        for (const CellKey k : many)
            if (const std::size_t i = findSlot(k); i != kNone)
                scan(m_slots[i].entries);
    }
    // Newest announcement per group wins; then nearest first.
    if (found.size() > 1) {
        std::unordered_map<qint64, std::size_t> best;
        std::vector<Match> unique;
        unique.reserve(found.size());
        for (const Match& m : found) {
            const auto it = best.find(m.entry.groupKey);
            if (it == best.end()) {
                best.emplace(m.entry.groupKey, unique.size());
                unique.push_back(m);
            } else if (m.entry.timeMs > unique[it->second].entry.timeMs
                       || (m.entry.timeMs == unique[it->second].entry.timeMs
                           && m.entry.id > unique[it->second].entry.id)) {
                unique[it->second] = m;
            }
        }
        found.swap(unique);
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
        auto& v = m_slots[i].entries;
        const auto keep = std::remove_if(v.begin(), v.end(), [nowMs](const Entry& e) { return e.expiresMs <= nowMs; });
        m_size -= std::size_t(v.end() - keep);
        v.erase(keep, v.end());
        if (v.empty())
            eraseSlot(i);
    }
}

std::size_t PairingIndex::size() const
{
    std::shared_lock lock(m_mutex);
    return m_size;
}
