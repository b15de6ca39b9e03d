#pragma once

#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>

// What the collection reports about the installation and the device, from
// the platform's sources: the application's build version and display name,
// the system's name and version, the device model and the key window's
// size. The program fills in what only its user-interface layer knows;
// tests replace any of it.
struct ClientDeviceInfo
{
    QString buildVersion;    // the application's version
    QString displayName;     // the application's display name
    QString systemName;
    QString systemVersion;
    QString deviceModel;
    // The key window's size; empty while there is none.
    std::function<QSizeF()> keyWindowSize;

    // From the running process and the system.
    static ClientDeviceInfo fromSystem();

    // The process-wide sources (tests may replace them).
    static ClientDeviceInfo& current();
    static void setCurrent(const ClientDeviceInfo& info);
};
