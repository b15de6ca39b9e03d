// The client information collection at launch: its network check follows
// the network-status probe (the platform's, or the simulator's setting), its
// device information takes the program's display name and key window, and
// the launch's first step records the launch and sends what is due.

#include "core/collect/clientdeviceinfo.h"
#include "core/collect/collectchecknetwork.h"
#include "core/collect/zqclientcollect.h"
#include "platform/network/networkstatusprobe.h"
#include "screens/shell/launchhooks.h"

#include <QApplication>
#include <QWidget>

namespace {
void installCollection()
{
    ClientDeviceInfo info = ClientDeviceInfo::fromSystem();
    info.displayName = QApplication::applicationDisplayName();
    info.keyWindowSize = [] {
        const QWidget* key = QApplication::activeWindow();
        return key ? QSizeF(key->size()) : QSizeF();
    };
    ClientDeviceInfo::setCurrent(info);

    NetworkStatusProbe& probe = NetworkStatusProbe::shared();
    CollectCheckNetwork& check = CollectCheckNetwork::shareCheckNetwork();
    QObject::connect(&probe, &NetworkStatusProbe::networkTypeChanged, &check, &CollectCheckNetwork::reachabilityChanged);
    check.setStatusSource([] { return int(NetworkStatusProbe::shared().networkType()); });

    ZQClientCollect::share().collectLaunchActions();
}

const bool g_registered = [] {
    LaunchHooks::add(LaunchHooks::Point::CollectionLaunchActions, &installCollection);
    return true;
}();
} // namespace
