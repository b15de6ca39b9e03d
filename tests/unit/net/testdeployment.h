#pragma once

#include "core/common/deploymentconfig.h"
#include "core/net/netcontroller.h"

#include <QJsonObject>
#include <QString>

// Builds an interface table pointing at a local test server and makes it
// the current deployment, with the request manager reset to match.
struct TestDeployment
{
    QString base;
    QJsonObject server;
    QJsonObject custom;
    int requestTimeout = 10;
    int dataType = 0;
    bool debug = false;
    bool indicator = false;
    QString caCertificates;
    QString signKey;

    explicit TestDeployment(QString baseUrl) : base(std::move(baseUrl)) {}

    // A server interface NAME at BASE/NAME with extra settings.
    TestDeployment& serverInterface(const QString& name, QJsonObject settings = {})
    {
        settings.insert(QStringLiteral("urlString"), name);
        server.insert(name, settings);
        return *this;
    }
    // A custom interface NAME at BASE/NAME.
    TestDeployment& customInterface(const QString& name, QJsonObject settings = {})
    {
        settings.insert(QStringLiteral("test"), QString(base + u'/' + name));
        custom.insert(name, settings);
        return *this;
    }

    void apply() const
    {
        QJsonObject urls;
        urls.insert(QStringLiteral("ZQ_ENVIRONMENT"), QStringLiteral("test"));
        urls.insert(QStringLiteral("serverAddress"), QJsonObject{{QStringLiteral("test"), base}});
        urls.insert(QStringLiteral("serverInterface"), server);
        urls.insert(QStringLiteral("customInterface"), custom);
        urls.insert(QStringLiteral("requestTimeout"), requestTimeout);
        urls.insert(QStringLiteral("dataType"), dataType);
        urls.insert(QStringLiteral("Debug"), debug);
        urls.insert(QStringLiteral("networkActivityIndicatorVisible"), indicator);
        DeploymentConfig c;
        c.urls = urls;
        c.caCertificates = caCertificates;
        c.signKey = signKey;
        DeploymentConfig::setCurrent(c);
        NetController::shareNetController().reset();
    }
};
