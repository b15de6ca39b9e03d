#include "core/net/networkaccess.h"

#include "core/net/sameoriginaccessmanager.h"
#include "core/net/truststore.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
QPointer<QNetworkAccessManager>& sharedManager()
{
    static QPointer<QNetworkAccessManager> m;
    return m;
}
QPointer<CookieJar>& sharedJar()
{
    static QPointer<CookieJar> j;
    return j;
}
} // namespace

QNetworkAccessManager& NetworkAccess::manager()
{
    QPointer<QNetworkAccessManager>& m = sharedManager();
    if (!m) {
        // Owned by the application so that it goes before the event loop does.
        m = new SameOriginAccessManager(QCoreApplication::instance());
        auto* jar = new CookieJar;
        m->setCookieJar(jar);   // the manager takes ownership
        sharedJar() = jar;
        // Kept-alive TLS connections must close while the TLS backend is still there.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, m.data(),
                         &QNetworkAccessManager::clearConnectionCache);
    }
    return *m;
}

CookieJar& NetworkAccess::cookieJar()
{
    manager();
    return *sharedJar();
}

QNetworkRequest NetworkAccess::request(const QUrl& url)
{
    QNetworkRequest r(url);
    // Also for plain addresses: a redirect may lead to HTTPS.
    r.setSslConfiguration(TrustStore::sslConfiguration());
    return r;
}

namespace {
NetworkAccess::ReachabilityCheck& reachabilityCheck()
{
    static NetworkAccess::ReachabilityCheck check;
    return check;
}
} // namespace

void NetworkAccess::setReachabilityCheck(ReachabilityCheck check)
{
    reachabilityCheck() = std::move(check);
}

bool NetworkAccess::isReachable()
{
    const ReachabilityCheck& check = reachabilityCheck();
    return !check || check();
}
