// The phone's sensors, position and cues at launch: the desktop's simulator
// controls and automation commands for them, the services-off alert, and the
// location engine's first start (which also asks for the permission early).

#include "platform/location/locationengine.h"
#include "platform/sensors/devicesimulation.h"
#include "screens/common/gravityviewcontroller.h"
#include "screens/shell/launchhooks.h"

namespace {
const bool g_registered = [] {
    LaunchHooks::add(LaunchHooks::Point::LocationEngineStart, [] {
        GravityViewController::installLocationAlert();
        DeviceSimulation::install();
        LocationEngine::sharedLocationEngine().startLocationEngine();
    });
    return true;
}();
} // namespace
