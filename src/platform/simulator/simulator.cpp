#include "platform/simulator/simulator.h"

#include "platform/simulator/simulatorpanel.h"

#include <QWidget>

namespace {
struct Registry
{
    QPointer<SimulatorPanel> panel;
    std::vector<std::unique_ptr<QWidget>> pending;
    std::vector<Simulator::ControlFactory> factories;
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

void Simulator::addControlFactory(ControlFactory factory)
{
    if (!factory)
        return;
    registry().factories.push_back(factory);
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
    for (const ControlFactory& f : r.factories)
        panel->addControl(f(panel));
    for (auto& control : r.pending)
        panel->addControl(control.release());
    r.pending.clear();
}

void Simulator::detach(SimulatorPanel* panel)
{
    if (registry().panel == panel)
        registry().panel = nullptr;
}

void Simulator::reset()
{
    registry().pending.clear();
    registry().factories.clear();
}
