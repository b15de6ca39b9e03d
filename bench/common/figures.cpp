/*
 * Records measured values with their budgets and prints them, first as machine-readable lines and
 * later as a table. The public adders differ only in the operator they hand to add(), which prints
 * and stores the figure. ok() reads that operator back as text, so a new operator needs a branch
 * there too.
 */
#include "bench/common/figures.h"

#include <cstdio>
#include <fstream>
#include <thread>

bool Figures::Figure::ok() const
{
    if (op == "<=")
        return value <= budget;
    if (op == "<")
        return value < budget;
    if (op == ">=")
        return value >= budget;
    // Reached by "-", so a figure that is only reported never counts against the budgets.
    return true;
}

void Figures::add(Figure f)
{
    // Four significant digits are printed but ok() compares the full value: 1.50004 against at
    // most 1.5 shows as 1.5 and is still over.
    if (f.op == "-")
        std::printf("FIGURE\t%s\t%.4g\t-\t-\t%s\t%s\n", f.id.c_str(), f.value, f.unit.c_str(), f.what.c_str());
    else
        std::printf("FIGURE\t%s\t%.4g\t%s\t%.4g\t%s\t%s\n", f.id.c_str(), f.value, f.op.c_str(), f.budget, f.unit.c_str(),
                    f.what.c_str());
    // Flushed so that a reader on a pipe gets the line now, not when the buffer fills.
    std::fflush(stdout);
    m_figures.push_back(std::move(f));
}

void Figures::atMost(const std::string& id, double value, double budget, const std::string& unit, const std::string& what)
{
    add({id, value, "<=", budget, unit, what});
}

void Figures::below(const std::string& id, double value, double budget, const std::string& unit, const std::string& what)
{
    add({id, value, "<", budget, unit, what});
}

void Figures::atLeast(const std::string& id, double value, double budget, const std::string& unit, const std::string& what)
{
    add({id, value, ">=", budget, unit, what});
}

void Figures::report(const std::string& id, double value, const std::string& unit, const std::string& what)
{
    add({id, value, "-", 0, unit, what});
}

bool Figures::withinBudgets() const
{
    for (const Figure& f : m_figures) {
        if (!f.ok())
            return false;
    }
    return true;
}

void Figures::printTable() const
{
    std::printf("\n%-34s %12s %-4s %10s  %-6s %s\n", "figure", "value", "", "budget", "", "unit");
    for (const Figure& f : m_figures) {
        if (f.op == "-")
            std::printf("%-34s %12.4g %-4s %10s  %-6s %s\n", f.id.c_str(), f.value, "", "", "", f.unit.c_str());
        else
            std::printf("%-34s %12.4g %-4s %10.4g  %-6s %s\n", f.id.c_str(), f.value, f.op.c_str(), f.budget,
                        f.ok() ? "ok" : "OVER", f.unit.c_str());
    }
}

void Figures::printLoad(const char* when)
{
    // Stays -1 when /proc/loadavg cannot be opened.
    double load = -1;
    std::ifstream in("/proc/loadavg");
    in >> load;
    std::printf("LOAD\t%s\t%.2f\t%u\n", when, load, std::thread::hardware_concurrency());
    std::fflush(stdout);
}
