#pragma once

#include "core/net/cookiejar.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>
#include <functional>

// The one HTTP client of the process and its cookie jar, owned by the
// application object. It follows no redirect to another origin and sends
// no body again on a redirect (SameOriginAccessManager). Requests made
// through request() carry the trust store of the deployment.
class NetworkAccess final
{
public:
    static QNetworkAccessManager& manager();
    static CookieJar& cookieJar();
    static QNetworkRequest request(const QUrl& url);

    // Whether requests may go out at all; the platform's simulated "offline"
    // switch plugs in here. Without a check, always.
    using ReachabilityCheck = std::function<bool()>;
    static void setReachabilityCheck(ReachabilityCheck check);
    static bool isReachable();
};
