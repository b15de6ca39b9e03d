#include "sandbox/lib/pairingindex.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

namespace {
constexpr double kEarthRadius = 6371008.8;
// Shortest length of one degree of latitude, so the cell span never falls
// short of the distance.
constexpr double kMetersPerDegreeMin = 110574.0;
constexpr double kPi = 3.14159265358979323846;

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}
} // namespace

std::size_t PairingIndex::KeyHash::operator()(const Key& k) const noexcept
{
    std::uint64_t h = std::uint64_t(std::uint32_t(k.latCell)) * 0x9E3779B97F4A7C15ull;
    h ^= std::uint64_t(std::uint32_t(k.lonCell)) + 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= std::uint64_t(k.bucket) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return std::size_t(h ^ (h >> 31));
}

PairingIndex::PairingIndex(double distanceMeters, qint64 timeWindowMs)
    : m_distance(distanceMeters),
      m_windowMs(std::max<qint64>(timeWindowMs, 1)),
      m_cellDeg(std::max(distanceMeters / kMetersPerDegreeMin, 1e-5))
{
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

void PairingIndex::insert(const Entry& e)
{
    const Key key{latCell(e.latitude), lonCell(e.longitude), floorDiv(e.timeMs, m_windowMs)};
    std::unique_lock lock(m_mutex);
    auto& cell = m_cells[key];
    if (cell.empty()) {
        Bucket& b = m_buckets[key.bucket];
        b.keys.push_back(key);
    }
    cell.push_back(e);
    Bucket& b = m_buckets[key.bucket];
    b.maxExpiresMs = std::max(b.maxExpiresMs, e.expiresMs);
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
    std::vector<std::pair<double, double>> lonRanges;
    double lo = longitude - dLon;
    double hi = longitude + dLon;
    if (hi - lo >= 360.0) {
        lonRanges.push_back({-180.0, 180.0});
    } else {
        lonRanges.push_back({std::max(lo, -180.0), std::min(hi, 180.0)});
        if (lo < -180.0)
            lonRanges.push_back({lo + 360.0, 180.0});
        if (hi > 180.0)
            lonRanges.push_back({-180.0, hi - 360.0});
    }
    const qint64 b0 = floorDiv(timeMs - m_windowMs, m_windowMs);
    const qint64 b1 = floorDiv(timeMs + m_windowMs, m_windowMs);

    std::vector<Match> found;
    {
        std::shared_lock lock(m_mutex);
        for (qint64 b = b0; b <= b1; ++b) {
            for (qint32 la = lat0; la <= lat1; ++la) {
                for (const auto& [rlo, rhi] : lonRanges) {
                    const qint32 lon0 = lonCell(rlo);
                    const qint32 lon1 = lonCell(rhi);
                    for (qint32 lc = lon0; lc <= lon1; ++lc) {
                        const auto it = m_cells.find(Key{la, lc, b});
                        if (it == m_cells.end())
                            continue;
                        for (const Entry& e : it->second) {
                            if (e.expiresMs <= nowMs || std::llabs(e.timeMs - timeMs) > m_windowMs)
                                continue;
                            const double d = haversineMeters(latitude, longitude, e.latitude, e.longitude);
                            if (d <= m_distance)
                                found.push_back({e, d});
                        }
                    }
                }
            }
        }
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
    for (auto it = m_buckets.begin(); it != m_buckets.end();) {
        if (it->second.maxExpiresMs > nowMs) {
            ++it;
            continue;
        }
        for (const Key& k : it->second.keys) {
            const auto c = m_cells.find(k);
            if (c != m_cells.end()) {
                m_size -= c->second.size();
                m_cells.erase(c);
            }
        }
        it = m_buckets.erase(it);
    }
}

std::size_t PairingIndex::size() const
{
    std::shared_lock lock(m_mutex);
    return m_size;
}
