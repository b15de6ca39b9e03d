/*
 * Gathers the application's and the system's details and keeps one process-wide copy of them. The
 * first call of current() fills the copy from fromSystem() unless setCurrent() has put one there
 * before. Nothing is refreshed afterwards, so the application's name and version must be set
 * before that first call.
 */
#include "core/collect/clientdeviceinfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>

using namespace Qt::StringLiterals;

namespace {
// The machine's model as its firmware names it, where it is readable.
QString firmwareModel()
{
    // This is a Linux sysfs path; elsewhere the open fails and the caller gets an empty model.
    QFile f(u"/sys/devices/virtual/dmi/id/product_name"_s);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readLine(256)).trimmed();
}
} // namespace

// The window size function stays unset here, so a user must check it before calling it.
ClientDeviceInfo ClientDeviceInfo::fromSystem()
{
    ClientDeviceInfo info;
    info.buildVersion = QCoreApplication::applicationVersion();
    info.displayName = QCoreApplication::applicationName();
    info.systemName = QSysInfo::productType();
    info.systemVersion = QSysInfo::productVersion();
    info.deviceModel = firmwareModel();
    // Without a firmware name the processor architecture, such as "x86_64", stands in, so that the
    // model is not left empty.
    if (info.deviceModel.isEmpty())
        info.deviceModel = QSysInfo::currentCpuArchitecture();
    return info;
}

namespace {
std::unique_ptr<ClientDeviceInfo>& instance()
{
    static std::unique_ptr<ClientDeviceInfo> i;
    return i;
}
} // namespace

ClientDeviceInfo& ClientDeviceInfo::current()
{
    if (!instance())
        instance() = std::make_unique<ClientDeviceInfo>(fromSystem());
    return *instance();
}

// The old object is destroyed, so a reference obtained earlier from current() must not be used
// after this.
void ClientDeviceInfo::setCurrent(const ClientDeviceInfo& info)
{
    instance() = std::make_unique<ClientDeviceInfo>(info);
}
