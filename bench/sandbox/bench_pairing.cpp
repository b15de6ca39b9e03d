// Pairing query and announcement insert with 10^4, 10^5 and 10^6 live
// announcements, the indexes of every size queried in turn round by round so
// that a busy machine slows them alike; the memory the index holds at its
// peak while it fills; a linear scan of the same data as the reference.
//
//   nationwide: announcements spread over the country (constant work per query)
//   cities:     announcements crowded around 50 city centres (the answer itself
//               grows with the crowd)

#include "bench/common/figures.h"
#include "bench/common/stats.h"
#include "sandbox/lib/pairingindex.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr double kDistance = 1000.0;
constexpr qint64 kWindowMs = 15000;
constexpr qint64 kTtlMs = 120000;
// A fixed time rather than the clock's, so runs are repeatable and no announcement expires while
// the benchmark works.
constexpr qint64 kNow = 1'700'000'000'000;
// Runs parallel to kSizeNames: both are read with the same index, so a new size needs its name at
// the same place.
const size_t kSizes[] = {10000, 100000, 1000000};
const char* const kSizeNames[] = {"1e4", "1e5", "1e6"};

struct Spot
{
    double lat;
    double lon;
    qint64 t;
};

// A repeatable stream of places and times: the same shape and seed give the same sequence. The
// linear scan relies on this to rebuild the nationwide data with seed 42 and to draw its queries
// from the stream with seed 7.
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
        // The range starts 1 ms after kNow - kTtlMs, so that everything drawn is still live at
        // kNow. The oldest, made 119999 ms before kNow, expires 1 ms after it.
        std::uniform_int_distribution<qint64> when(kNow - kTtlMs + 1, kNow);
        if (!m_cities) {
            std::uniform_real_distribution<double> lat(18.0, 53.0), lon(73.0, 135.0);
            return {lat(m_rng), lon(m_rng), when(m_rng)};
        }
        const Spot& c = m_centres[m_rng() % m_centres.size()];
        // The spread is in degrees for both axes, so it is narrower on the ground from east to
        // west: at 40 degrees north about 7.7 km.
        std::normal_distribution<double> off(0.0, 0.09);   // about 10 km
        return {c.lat + off(m_rng), c.lon + off(m_rng), when(m_rng)};
    }

private:
    bool m_cities;
    std::mt19937_64 m_rng;
    std::vector<Spot> m_centres;
};

// Uses the steady clock, which adjustments of the system time do not move.
double elapsedUs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - since).count();
}

// Reads one figure in kB from the process status. A line such as "VmRSS:   1234 kB" loses its key,
// is trimmed and split at the blank, and gives 1234. The result is -1 if the file cannot be opened
// or has no such field.
qint64 statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Writing 5 to clear_refs makes Linux set the peak resident size (VmHWM) back to the current one.
// Without this, the peak of an earlier fill would be read as that of the next.
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// n announcements from places; the peak memory of the fill in bytes, or -1.
qint64 fill(Places& places, size_t n, PairingIndex& index)
{
    // Hands freed heap pages back to the system first; otherwise the fill could reuse them without
    // raising the resident size, and the index would look smaller than it is.
    malloc_trim(0);
    const bool peak = resetPeak();
    const qint64 before = statusKb("VmRSS");
    for (size_t i = 0; i < n; ++i) {
        const Spot s = places.next();
        // Ids run from 1 to n without a gap, which lets the later timed inserts go on from n + 1.
        index.insert({qint64(i + 1), qint64(i + 1), s.lat, s.lon, s.t, s.t + kTtlMs});
    }
    // Peak over the starting size, from kB to bytes: 150000 kB after a start at 50000 kB gives
    // 102400000 bytes. Taking the peak rather than the final size includes memory held only
    // briefly while the index grows.
    return peak ? (statusKb("VmHWM") - before) * 1024 : -1;
}

struct Shape
{
    const char* name;
    bool cities;
};

void runShape(const Shape& shape, int rounds, int perRound, Figures& figures)
{
    std::unique_ptr<PairingIndex> indexes[3];
    qint64 peaks[3];
    // The largest first, so that its peak is not hidden by memory the smaller
    // ones gave back.
    for (int i = 2; i >= 0; --i) {
        // Every size starts again from seed 42, so the smaller sets are the first entries of the
        // larger one, and the sizes differ in number only.
        Places places(shape.cities, 42);
        indexes[i] = std::make_unique<PairingIndex>(kDistance, kWindowMs);
        peaks[i] = fill(places, kSizes[i], *indexes[i]);
    }
    Places queries(shape.cities, 7);
    std::vector<double> us[3];
    size_t found[3] = {0, 0, 0};
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < 3; ++k) {
            // Even rounds go through the sizes as 0, 1, 2 and odd rounds as 2, 1, 0, so that no
            // index keeps the first or last place in the round.
            const int i = r % 2 == 0 ? k : 2 - k;
            for (int q = 0; q < perRound; ++q) {
                const Spot s = queries.next();
                // The clock starts after the place is drawn, so the random generator is not timed.
                const auto t0 = std::chrono::steady_clock::now();
                found[i] += indexes[i]->query(s.lat, s.lon, kNow, kNow).size();
                us[i].push_back(elapsedUs(t0));
            }
        }
    }
    std::printf("\n%s: query latency over %d rounds of %d queries an index, taken in turn\n", shape.name, rounds, perRound);
    std::printf("%-6s %10s %10s %10s %10s %12s\n", "live", "p50 us", "p99 us", "matches", "peak MiB", "insert p99 us");
    double p99[3];
    for (int i = 0; i < 3; ++i) {
        p99[i] = Stats::percentile(us[i], 99);
        // Inserts into the filled index, each timed alone.
        Places more(shape.cities, 99);
        // All queries are done by now, so these inserts cannot change what was queried. They add
        // 20000 entries, which triples the smallest index but enlarges the biggest by only 2
        // percent.
        std::vector<double> insertUs;
        for (int j = 0; j < 20000; ++j) {
            const Spot s = more.next();
            // Continues after the ids of the fill: the index of 10^4 gets 10001 to 30000, none of
            // them a duplicate.
            const qint64 id = qint64(kSizes[i]) + 1 + j;
            const auto t0 = std::chrono::steady_clock::now();
            indexes[i]->insert({id, id, s.lat, s.lon, s.t, s.t + kTtlMs});
            insertUs.push_back(elapsedUs(t0));
        }
        // Matches are the mean for a query. A peak that could not be measured is -1 byte and
        // prints as -0.0.
        std::printf("%-6s %10.2f %10.2f %10.1f %10.1f %12.2f\n", kSizeNames[i], Stats::percentile(us[i], 50), p99[i],
                    double(found[i]) / double(us[i].size()), double(peaks[i]) / 1048576.0,
                    Stats::percentile(insertUs, 99));
        const std::string id = std::string("pairing.") + shape.name + "." + kSizeNames[i];
        // Only the largest size is held to limits, and its memory only if the peak was measured;
        // the smaller ones are just reported.
        if (i == 2) {
            figures.below(id + ".p99", p99[i], 2.0, "us", "pairing query p99 with 10^6 live announcements");
            if (peaks[i] >= 0)
                figures.atMost(id + ".memory", double(peaks[i]) / 1048576.0, 160, "MiB",
                               "peak memory of the index while 10^6 announcements fill it");
        } else {
            figures.report(id + ".p99", p99[i], "us", "pairing query p99");
        }
    }
    // Work that does not depend on the number of live announcements keeps this near 1. With 0.6 us
    // at 10^4 and 1.2 us at 10^6 it is 2.0, within the limit for cities.
    const double ratio = p99[2] / p99[0];
    std::printf("p99 at 10^6 over p99 at 10^4: %.2f\n", ratio);
    if (shape.cities)
        figures.atMost(std::string("pairing.") + shape.name + ".ratio", ratio, 2.5, "x",
                       "crowded-city p99 at 10^6 over that at 10^4");
    else
        figures.report(std::string("pairing.") + shape.name + ".ratio", ratio, "x", "p99 at 10^6 over that at 10^4");
}

// What the index spares: the same queries as a scan of every announcement.
void linearReference(Figures& figures)
{
    std::printf("\nlinear scan of every announcement, nationwide (the reference):\n");
    // Steps by two, so only 10^4 and 10^6 are scanned.
    for (int i = 0; i < 3; i += 2) {
        Places places(false, 42);
        std::vector<PairingIndex::Entry> all;
        for (size_t j = 0; j < kSizes[i]; ++j) {
            const Spot s = places.next();
            all.push_back({qint64(j + 1), qint64(j + 1), s.lat, s.lon, s.t, s.t + kTtlMs});
        }
        Places queries(false, 7);
        std::vector<double> us;
        size_t n = 0;
        // Fewer queries on the large set keep the scan affordable: 2000 times 10^4 is 20 million
        // entries, 50 times 10^6 is 50 million. With 50 samples, the p99 lies close to the slowest
        // query.
        for (int q = 0; q < (i == 0 ? 2000 : 50); ++q) {
            const Spot s = queries.next();
            const auto t0 = std::chrono::steady_clock::now();
            // The integer comparisons come first, so the costly distance is worked out only for
            // entries inside the time window. Times are spread evenly over 120 s and the window
            // reaches back 15 s, so about one entry in eight gets that far.
            for (const auto& e : all)
                if (e.expiresMs > kNow && std::llabs(e.timeMs - kNow) <= kWindowMs
                    && PairingIndex::haversineMeters(s.lat, s.lon, e.latitude, e.longitude) <= kDistance)
                    ++n;
            us.push_back(elapsedUs(t0));
        }
        // Printing the match count also keeps the compiler from dropping the scan as unused work.
        std::printf("%-6s p99 %10.1f us (%zu matches)\n", kSizeNames[i], Stats::percentile(us, 99), n);
        figures.report(std::string("pairing.linear.") + kSizeNames[i] + ".p99", Stats::percentile(us, 99), "us",
                       "a linear scan's query p99");
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bench_sandbox_pairing"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Times pairing queries and announcement inserts with 10^4, 10^5 and 10^6 live announcements, spread\n"
        "over the country and crowded around cities, weighs the index's memory, and ends with the figures."));
    parser.addHelpOption();
    const QCommandLineOption rounds(QStringLiteral("rounds"), QStringLiteral("Rounds of queries (default 10)."),
                                    QStringLiteral("N"), QStringLiteral("10"));
    const QCommandLineOption linear(QStringLiteral("linear"), QStringLiteral("Also time a linear scan as the reference."));
    parser.addOptions({rounds, linear});
    parser.process(app);
    bool ok = false;
    const int n = parser.value(rounds).toInt(&ok);
    if (!ok || n < 1 || n > 1000) {
        std::fprintf(stderr, "bench_sandbox_pairing: --rounds takes a number from 1 to 1000\n");
        return 1;
    }

    Figures figures;
    Figures::printLoad("start");
    // Both shapes share one Figures; the shape's name within each id keeps their entries apart.
    // The indexes of the first shape are freed before the second is filled.
    for (const Shape& s : {Shape{"nationwide", false}, Shape{"cities", true}})
        runShape(s, n, 2000, figures);
    if (parser.isSet(linear))
        linearReference(figures);
    Figures::printLoad("end");
    figures.printTable();
    return 0;
}
