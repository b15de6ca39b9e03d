/*
 * Registers two callbacks with the launch hooks; home gets itself passed in and opens the matching
 * view when they run.
 */
#include "screens/launch/launchchecks.h"

#include "screens/shell/homeviewcontroller.h"
#include "screens/shell/launchhooks.h"

void installLaunchChecks()
{
    LaunchHooks::add(LaunchHooks::HomePoint::LaunchChecks, [](HomeViewController& home) { home.showShakeLoadingView(); });
    LaunchHooks::add(LaunchHooks::HomePoint::TermsOfUse, [](HomeViewController& home) { home.presentProtocolView(); });
}
