#pragma once

#include <QSize>

class PhoneWindow;

// The desktop simulator around the phone window: the route control, the
// window's menu and the simulator's automation commands.
class SimulatorSetup final
{
public:
    // Call after the window is made and before its panel is; a second call
    // only adds the menu to a new window.
    static void install(PhoneWindow* window);

    // The size in points of a phone window with its menu and panel, for a
    // phone screen screenHeight points high; known before any widget exists.
    static QSize windowPoints(int screenHeight);
};
