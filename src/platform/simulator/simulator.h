#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class SimulatorPanel;

// The registry of simulator controls (shake, position, network, ...) shown
// beside the phone screen. Features add their controls here whether or not
// the panel exists yet; the panel shows them in the order they were added.
class Simulator final
{
public:
    using ControlFactory = std::function<QWidget*(QWidget* parent)>;

    // Adds control to the panel, now or when the panel is made; the panel
    // then owns it.
    static void addControl(QWidget* control);
    // Makes a control for every panel, including one that exists already.
    // Controls of a higher rank come after the others (the device's own
    // controls first, the sandbox's helpers after them).
    static void addControlFactory(ControlFactory factory, int rank = 0);

    // The panel of the process, if one is shown.
    static SimulatorPanel* panel();

    // Called by the panel when it is made and destroyed.
    static void attach(SimulatorPanel* panel);
    static void detach(SimulatorPanel* panel);

    // Forgets every control and factory (tests).
    static void reset();
};
