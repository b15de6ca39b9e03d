#pragma once

#include <string>
#include <vector>

// Figures a benchmark measures, each against its budget. Every figure is
// printed at once as one tab-separated line for scripts/bench
//     FIGURE  id  value  op  budget  unit  description
// (op "<=", "<" or ">="; "-" and no budget for figures only reported),
// and all of them as a table at the end.
class Figures
{
public:
    void atMost(const std::string& id, double value, double budget, const std::string& unit, const std::string& what);
    void below(const std::string& id, double value, double budget, const std::string& unit, const std::string& what);
    void atLeast(const std::string& id, double value, double budget, const std::string& unit, const std::string& what);
    void report(const std::string& id, double value, const std::string& unit, const std::string& what);

    bool withinBudgets() const;
    void printTable() const;
    // The machine's load average over the last minute and its cores, printed
    // as a LOAD line.
    static void printLoad(const char* when);

private:
    struct Figure
    {
        std::string id;
        double value;
        std::string op;
        double budget;
        std::string unit;
        std::string what;
        bool ok() const;
    };
    void add(Figure f);
    std::vector<Figure> m_figures;
};
