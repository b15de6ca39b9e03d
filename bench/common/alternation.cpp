/*
 * Times named callables in one process and reduces the samples to medians, spread and ratios.
 * add() registers a callable, run() appends one Pass per measured round to each candidate, and the
 * other methods look candidates up by name and summarise those passes. Entry i of two candidates
 * comes from the same round, which the paired ratios rely on, provided both were added before the
 * first run().
 */
#include "bench/common/alternation.h"

#include "bench/common/stats.h"

#include <chrono>
#include <stdexcept>
#include <sys/resource.h>

namespace {
struct Reading
{
    std::chrono::steady_clock::time_point wall;
    double cpuMs;
    long faults;
};

Reading read()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // RUSAGE_SELF adds up the threads of the process, so a pass using several threads can show
    // more CPU than wall time. 1 s and 250000 us make 1000 + 250 = 1250 ms.
    const double cpu = double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3
        + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    return {std::chrono::steady_clock::now(), cpu, u.ru_minflt};
}
} // namespace

void Alternation::add(std::string name, std::function<void()> pass)
{
    m_candidates.push_back({std::move(name), std::move(pass), {}});
}

void Alternation::run(int rounds, int warmups)
{
    // Negative r are warm-ups, run and then dropped: rounds 2 and warmups 1 give r = -1, 0, 1.
    for (int r = -warmups; r < rounds; ++r) {
        for (size_t k = 0; k < m_candidates.size(); ++k) {
            // With three candidates even r runs 0, 1, 2 and odd r runs 2, 1, 0; -1 % 2 is -1, so
            // odd warm-ups reverse too.
            Candidate& c = m_candidates[r % 2 == 0 ? k : m_candidates.size() - 1 - k];
            const Reading before = read();
            c.pass();
            const Reading after = read();
            if (r < 0)
                continue;
            c.passes.push_back({std::chrono::duration<double, std::milli>(after.wall - before.wall).count(),
                                after.cpuMs - before.cpuMs, double(after.faults - before.faults)});
        }
    }
}

const Alternation::Candidate& Alternation::find(const std::string& name) const
{
    // Of two candidates with the same name the first added answers.
    for (const Candidate& c : m_candidates) {
        if (c.name == name)
            return c;
    }
    throw std::invalid_argument("no candidate " + name);
}

std::vector<double> Alternation::wallMs(const std::string& name) const
{
    std::vector<double> v;
    for (const Pass& p : find(name).passes)
        v.push_back(p.ms);
    return v;
}

double Alternation::medianMs(const std::string& name) const
{
    return Stats::median(wallMs(name));
}

double Alternation::medianCpuMs(const std::string& name) const
{
    std::vector<double> v;
    for (const Pass& p : find(name).passes)
        v.push_back(p.cpuMs);
    return Stats::median(v);
}

double Alternation::medianFaults(const std::string& name) const
{
    std::vector<double> v;
    for (const Pass& p : find(name).passes)
        v.push_back(p.faults);
    return Stats::median(v);
}

double Alternation::cvPercent(const std::string& name) const
{
    return Stats::cvPercent(wallMs(name));
}

double Alternation::pairedRatio(const std::string& a, const std::string& b) const
{
    const auto& pa = find(a).passes;
    const auto& pb = find(b).passes;
    std::vector<double> ratios;
    for (size_t i = 0; i < pa.size() && i < pb.size(); ++i) {
        // A round in which b took no measurable time is left out of the median rather than divided
        // by zero.
        if (pb[i].ms > 0)
            ratios.push_back(pa[i].ms / pb[i].ms);
    }
    return Stats::median(ratios);
}

double Alternation::pairedCpuRatio(const std::string& a, const std::string& b) const
{
    const auto& pa = find(a).passes;
    const auto& pb = find(b).passes;
    std::vector<double> ratios;
    for (size_t i = 0; i < pa.size() && i < pb.size(); ++i) {
        if (pb[i].cpuMs > 0)
            ratios.push_back(pa[i].cpuMs / pb[i].cpuMs);
    }
    return Stats::median(ratios);
}
