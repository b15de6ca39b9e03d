#pragma once

#include "core/collect/clientdeviceinfo.h"
#include "core/collect/collectchecknetwork.h"
#include "core/collect/collectnetcontroller.h"
#include "core/collect/zqclientcollect.h"
#include "core/common/deploymentconfig.h"
#include "core/common/profile.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// A phone for collection tests: a fresh profile folder, fixed device
// information, a network type the test sets, and the collection table
// pointing at a local server; the collection's single instances start
// anew from it.
struct CollectTestEnv
{
    std::unique_ptr<QTemporaryDir> profile = std::make_unique<QTemporaryDir>();
    int networkType = CollectCheckNetwork::WiFi;
    ClientDeviceInfo info = [] {
        ClientDeviceInfo i;
        i.buildVersion = QStringLiteral("1.0");
        i.displayName = QStringLiteral("测试快付");
        i.systemName = QStringLiteral("TestOS");
        i.systemVersion = QStringLiteral("9.1");
        i.deviceModel = QStringLiteral("Model X");
        return i;
    }();
    bool debug = false;
    int requestTimeout = 10;

    static QJsonObject collectUrls(const QString& base, bool debug = false, int requestTimeout = 10)
    {
        QJsonObject t;
        t.insert(QStringLiteral("ZQ_ENVIRONMENT"), QStringLiteral("test"));
        t.insert(QStringLiteral("serverAddress"), QJsonObject{{QStringLiteral("test"), base}});
        t.insert(QStringLiteral("serverInterface"),
                 QJsonObject{{QStringLiteral("clientBasicInfo"), QJsonObject{{QStringLiteral("urlString"), QStringLiteral("clientBasicInfo.do")}}},
                             {QStringLiteral("clientActionInfo"), QJsonObject{{QStringLiteral("urlString"), QStringLiteral("clientActionInfo.do")}}}});
        t.insert(QStringLiteral("customInterface"), QJsonObject());
        t.insert(QStringLiteral("requestTimeout"), requestTimeout);
        t.insert(QStringLiteral("Debug"), debug);
        return t;
    }

    // Makes this phone current for a collection server at base.
    void apply(const QString& base)
    {
        Profile::setCurrentDirectory(profile->path());
        DeploymentConfig c;
        c.collectUrls = collectUrls(base, debug, requestTimeout);
        DeploymentConfig::setCurrent(c);
        ClientDeviceInfo::setCurrent(info);
        CollectCheckNetwork::shareCheckNetwork().setStatusSource([this] { return networkType; });
        relaunch();
    }

    // A new process on the same phone: queue and instance start again.
    static void relaunch()
    {
        CollectNetController::shareNetController().reset();
        ZQClientCollect::resetShared();
    }

    // Waits until the collection has no request left.
    static bool settle(int ms = 10000)
    {
        return QTest::qWaitFor([] { return CollectNetController::shareNetController().connectionArray().isEmpty(); }, ms);
    }
};
