// Pairing query and announcement insert with 10^4, 10^5 and 10^6 live
// announcements: the spatial-temporal index against a linear scan of the
// same data. Counters p50_us / p99_us are per-operation latencies.
//
//   nationwide: announcements spread over the country (constant work per query)
//   cities:     announcements crowded around 50 city centres (the answer itself
//               grows with the crowd)
//   fetch:      one load from a random line of a region as large as the index
//               at 10^4 (4 MiB) and at 10^6 (256 MiB), timed the same way: the
//               floor under any query that must touch one line it has not
//               touched lately

#include "sandbox/lib/pairingindex.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <cstdlib>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

constexpr double kDistance = 1000.0;
constexpr qint64 kWindowMs = 15000;
constexpr qint64 kTtlMs = 120000;
constexpr qint64 kNow = 1'700'000'000'000;

struct Spot
{
    double lat;
    double lon;
    qint64 t;
};

class Places
{
public:
    Places(bool cities, unsigned seed) : m_cities(cities), m_rng(seed)
    {
        std::uniform_real_distribution<double> lat(22.0, 40.0), lon(104.0, 122.0);
        for (int i = 0; i < 50; ++i)
            m_centres.push_back({lat(m_rng), lon(m_rng), 0});
    }
    Spot next()
    {
        std::uniform_int_distribution<qint64> when(kNow - kTtlMs + 1, kNow);
        if (!m_cities) {
            std::uniform_real_distribution<double> lat(18.0, 53.0), lon(73.0, 135.0);
            return {lat(m_rng), lon(m_rng), when(m_rng)};
        }
        const Spot& c = m_centres[m_rng() % m_centres.size()];
        std::normal_distribution<double> off(0.0, 0.09);   // about 10 km
        return {c.lat + off(m_rng), c.lon + off(m_rng), when(m_rng)};
    }

private:
    bool m_cities;
    std::mt19937_64 m_rng;
    std::vector<Spot> m_centres;
};

struct Linear
{
    std::vector<PairingIndex::Entry> entries;
    size_t query(double lat, double lon, qint64 t, qint64 now) const
    {
        size_t n = 0;
        for (const auto& e : entries)
            if (e.expiresMs > now && std::llabs(e.timeMs - t) <= kWindowMs
                && PairingIndex::haversineMeters(lat, lon, e.latitude, e.longitude) <= kDistance)
                ++n;
        return n;
    }
};

void report(benchmark::State& state, std::vector<double>& us)
{
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

// n announcements from places, in the index or in the linear list.
template <bool UseIndex>
void fill(Places& places, size_t n, PairingIndex& index, Linear& linear)
{
    for (size_t i = 0; i < n; ++i) {
        const Spot s = places.next();
        const PairingIndex::Entry e{qint64(i + 1), qint64(i + 1), s.lat, s.lon, s.t, s.t + kTtlMs};
        if (UseIndex)
            index.insert(e);
        else
            linear.entries.push_back(e);
    }
}

template <bool Cities, bool UseIndex>
void BM_PairingQuery(benchmark::State& state)
{
    const auto n = size_t(state.range(0));
    Places places(Cities, 42);
    PairingIndex index(kDistance, kWindowMs);
    Linear linear;
    fill<UseIndex>(places, n, index, linear);
    Places queries(Cities, 7);
    std::vector<double> us;
    size_t found = 0;
    for (auto _ : state) {
        const Spot q = queries.next();
        const auto t0 = std::chrono::steady_clock::now();
        if (UseIndex)
            found += index.query(q.lat, q.lon, kNow, kNow).size();
        else
            found += linear.query(q.lat, q.lon, kNow, kNow);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    benchmark::DoNotOptimize(found);
    state.counters["matches"] = double(found) / double(us.size());
    report(state, us);
}

template <bool UseIndex>
void BM_AnnouncementInsert(benchmark::State& state)
{
    const auto n = size_t(state.range(0));
    Places places(false, 42);
    PairingIndex index(kDistance, kWindowMs);
    Linear linear;
    fill<UseIndex>(places, n, index, linear);
    std::vector<double> us;
    qint64 id = qint64(n) + 1;
    for (auto _ : state) {
        const Spot s = places.next();
        const PairingIndex::Entry e{id, id, s.lat, s.lon, kNow, kNow + kTtlMs};
        ++id;
        const auto t0 = std::chrono::steady_clock::now();
        if (UseIndex)
            index.insert(e);
        else
            linear.entries.push_back(e);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    report(state, us);
}

void BM_RandomFetch(benchmark::State& state)
{
    const auto bytes = size_t(state.range(0)) << 20;
    constexpr size_t kHuge = size_t(2) << 20;
    auto* region = static_cast<unsigned char*>(std::aligned_alloc(kHuge, bytes));
#ifdef __linux__
    madvise(region, bytes, MADV_HUGEPAGE);   // as the index's table
#endif
    for (size_t i = 0; i < bytes; i += 64)
        region[i] = static_cast<unsigned char>(i >> 6);
    std::mt19937_64 rng(3);
    std::vector<double> us;
    unsigned sum = 0;
    for (auto _ : state) {
        const size_t at = (rng() % (bytes / 64)) * 64;
        const auto t0 = std::chrono::steady_clock::now();
        sum += *static_cast<volatile unsigned char*>(region + at);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    benchmark::DoNotOptimize(sum);
    std::free(region);
    report(state, us);
}

} // namespace

BENCHMARK(BM_PairingQuery<false, true>)->Name("query/index/nationwide")->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(20000);
BENCHMARK(BM_PairingQuery<false, false>)->Name("query/linear/nationwide")->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(300);
BENCHMARK(BM_PairingQuery<true, true>)->Name("query/index/cities")->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(20000);
BENCHMARK(BM_PairingQuery<true, false>)->Name("query/linear/cities")->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(300);
BENCHMARK(BM_AnnouncementInsert<true>)->Name("insert/index")->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(20000);
BENCHMARK(BM_AnnouncementInsert<false>)->Name("insert/linear")->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(20000);

BENCHMARK(BM_RandomFetch)->Name("fetch/random_line_MiB")->Arg(4)->Arg(256)->Iterations(20000);

BENCHMARK_MAIN();
