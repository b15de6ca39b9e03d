/*
 * Registers the simulator's parts and works out the window size. Process-wide parts are registered
 * on the first call only, while the menu is installed for each window passed in.
 */
#include "platform/simulator/simulatorsetup.h"

#include "platform/simulator/routesimulatorcontrol.h"
#include "platform/simulator/simulator.h"
#include "platform/simulator/simulatorcommands.h"
#include "platform/simulator/simulatormenu.h"
#include "platform/simulator/simulatorpanel.h"
#include "platform/ui/phonescreen.h"
#include "platform/ui/phonewindow.h"

void SimulatorSetup::install(PhoneWindow* window)
{
    static bool installed = false;
    if (!installed) {
        installed = true;
        Simulator::addControlFactory([](QWidget* parent) { return new RouteSimulatorControl(parent); });
        SimulatorCommands::install();
    }
    SimulatorMenu::install(window);
}

QSize SimulatorSetup::windowPoints(int screenHeight)
{
    // The panel margin counts twice in the width, and the menu bar adds only to the height.
    return {PhoneScreen::kWidth + SimulatorPanel::kWidth + 2 * PhoneWindow::kPanelMargin,
            screenHeight + PhoneWindow::kMenuBarHeight};
}
