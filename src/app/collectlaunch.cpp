// The client information collection at launch: its network check follows
// the network-status probe (the platform's, or the simulator's setting), its
// device information takes the program's display name and key window, and
// the launch's first step records the launch and sends what is due. A
// successful login is recorded as the action "登录成功".

#include "core/collect/clientdeviceinfo.h"
#include "core/collect/collectchecknetwork.h"
#include "core/collect/zqclientcollect.h"
#include "platform/network/networkstatusprobe.h"
#include "screens/login/loginhooks.h"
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

// The party number comes along but is not recorded.
void recordLogin(const QString& partyNo)
{
    ZQClientCollect::share().collectClientInfoWithFunctionUserStat(QStringLiteral("登录成功"), partyNo);
}

const bool g_registered = [] {
    LaunchHooks::add(LaunchHooks::Point::CollectionLaunchActions, &installCollection);
    LoginHooks::add(LoginHooks::Point::LoginSucceeded, &recordLogin);
    return true;
}();
} // namespace
