/*
 * Holds simulator controls and factories in a process-wide registry and hands them to the panel
 * when it attaches. Factories stay registered and serve each later panel, while a ready-made
 * control is given away once.
 */
#include "platform/simulator/simulator.h"

#include "platform/simulator/simulatorpanel.h"

#include <QWidget>

#include <algorithm>

namespace {
struct Registry
{
    QPointer<SimulatorPanel> panel;
    // Owned here until attach releases them to a panel; reset destroys those still waiting.
    std::vector<std::unique_ptr<QWidget>> pending;
    std::vector<std::pair<int, Simulator::ControlFactory>> factories;   // in rank order
};

Registry& registry()
{
    static Registry r;
    return r;
}
} // namespace

void Simulator::addControl(QWidget* control)
{
    if (!control)
        return;
    if (registry().panel)
        registry().panel->addControl(control);
    else
        registry().pending.emplace_back(control);
}

void Simulator::addControlFactory(ControlFactory factory, int rank)
{
    if (!factory)
        return;
    auto& factories = registry().factories;
    // Goes in before the first higher rank, so equal ranks keep their order of registration: a new
    // 0 among 0, 0, 1 becomes third.
    const auto after = std::find_if(factories.begin(), factories.end(), [rank](const auto& f) { return f.first > rank; });
    factories.insert(after, {rank, factory});
    if (registry().panel)
        registry().panel->addControl(factory(registry().panel));
}

SimulatorPanel* Simulator::panel()
{
    return registry().panel;
}

void Simulator::attach(SimulatorPanel* panel)
{
    Registry& r = registry();
    r.panel = panel;
    for (const auto& [rank, f] : r.factories)
        if (rank <= 0)
            panel->addControl(f(panel));
    for (auto& control : r.pending)
        panel->addControl(control.release());
    r.pending.clear();
    for (const auto& [rank, f] : r.factories)
        if (rank > 0)
            panel->addControl(f(panel));
}

void Simulator::detach(SimulatorPanel* panel)
{
    // Guards a newer panel: if another has attached meanwhile, the old one's detach must not clear
    // it.
    if (registry().panel == panel)
        registry().panel = nullptr;
}

void Simulator::reset()
{
    registry().pending.clear();
    registry().factories.clear();
}
