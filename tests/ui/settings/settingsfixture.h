#pragma once

// The receiving screens' fixture with the help interfaces added: the FAQ
// document and the feedback form go to the same local server, as custom
// interfaces of the deployment.

#include "platform/ui/modalpresenter.h"
#include "ui/receive/receivefixture.h"

#include <QJsonObject>

class SettingsFixture : public ReceiveFixture
{
public:
    bool setUp()
    {
        if (!ReceiveFixture::setUp())
            return false;
        DeploymentConfig config = DeploymentConfig::current();
        QJsonObject custom;
        QJsonObject faq;
        faq.insert(QStringLiteral("test"), QString(server()->baseUrl() + QStringLiteral("/TumoFaq")));
        custom.insert(QStringLiteral("TumoFaq"), faq);
        QJsonObject contact;
        contact.insert(QStringLiteral("test"), QString(server()->baseUrl() + QStringLiteral("/contactUs")));
        contact.insert(QStringLiteral("noParser"), true);
        custom.insert(QStringLiteral("contactUs"), contact);
        config.urls.insert(QStringLiteral("customInterface"), custom);
        config.appStoreReviewUrl = QStringLiteral("https://store.example/review");
        DeploymentConfig::setCurrent(config);
        return true;
    }

    // An answer of a custom interface, as it is.
    void replyRaw(const QString& name, const QByteArray& body, const QByteArray& type = "text/plain; charset=utf-8")
    {
        server()->route("/" + name.toUtf8(), FixtureServer::Reply::make(200, body, type));
    }

    // The modal screens shown now, bottom first.
    QList<UIViewController*> modals() const { return window()->modalPresenter()->presentedControllers(); }
    // The top screen of the topmost modal navigation stack, or null.
    UIViewController* modalTop() const
    {
        const QList<UIViewController*> shown = modals();
        auto* nav = shown.isEmpty() ? nullptr : qobject_cast<UINavigationController*>(shown.last());
        return nav ? nav->topViewController() : nullptr;
    }
    bool waitForModalTop(const char* className, int ms = 5000) const
    {
        return QTest::qWaitFor([&] { return modalTop() && modalTop()->inherits(className); }, ms);
    }
};
