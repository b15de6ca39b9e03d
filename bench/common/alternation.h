#pragma once

#include <functional>
#include <string>
#include <vector>

// Runs a few candidates in turn, one pass each a round, the order reversed
// every other round, so that a machine shared with others slows them alike.
// Keeps each pass's wall time, CPU time and minor page faults.
class Alternation
{
public:
    struct Pass
    {
        double ms;
        double cpuMs;
        double faults;
    };

    void add(std::string name, std::function<void()> pass);
    void run(int rounds, int warmups = 1);

    std::vector<double> wallMs(const std::string& name) const;
    double medianMs(const std::string& name) const;
    double medianCpuMs(const std::string& name) const;
    double medianFaults(const std::string& name) const;
    double cvPercent(const std::string& name) const;   // of wall time
    // The median over rounds of a's time over b's in the same round.
    double pairedRatio(const std::string& a, const std::string& b) const;
    double pairedCpuRatio(const std::string& a, const std::string& b) const;

private:
    struct Candidate
    {
        std::string name;
        std::function<void()> pass;
        std::vector<Pass> passes;
    };
    const Candidate& find(const std::string& name) const;
    std::vector<Candidate> m_candidates;
};
