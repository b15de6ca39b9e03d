#pragma once

#include <QNetworkCookie>
#include <QNetworkCookieJar>

// The process's cookie store: the server's login rides on these cookies.
// Kept in memory only, like a phone session, and shared by every request.
class CookieJar final : public QNetworkCookieJar
{
    Q_OBJECT
public:
    explicit CookieJar(QObject* parent = nullptr) : QNetworkCookieJar(parent) {}
    QList<QNetworkCookie> cookies() const { return allCookies(); }
    void clear() { setAllCookies({}); }
};
