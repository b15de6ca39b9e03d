#pragma once

#include "core/net/cookiejar.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

// The one HTTP client of the process and its cookie jar, owned by the
// application object. Requests made through request() carry the trust
// store of the deployment.
class NetworkAccess final
{
public:
    static QNetworkAccessManager& manager();
    static CookieJar& cookieJar();
    static QNetworkRequest request(const QUrl& url);
};
