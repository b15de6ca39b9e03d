#pragma once

class PhoneWindow;
class QMenu;

// The phone window's menu "手机": zoom (the phone restarts at the new zoom),
// screenshot, restart phone, close.
class SimulatorMenu final
{
public:
    // Adds the menu to window's menu bar (once).
    static QMenu* install(PhoneWindow* window);
};
