#pragma once

#include <QNetworkAccessManager>
#include <QUrl>

// An HTTP client that follows a redirect only to the origin (scheme, host,
// port) of the request and only where no body would be sent again (301, 302
// and 303 turn into a GET; 307 and 308 after a POST do not). Any other
// redirect is refused: the reply is aborted, so its user sees a transport
// failure, and one line naming the refused address goes to the standard
// error. Every request made through it gets this policy, whatever its own.
class SameOriginAccessManager final : public QNetworkAccessManager
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SameOriginAccessManager)
public:
    static constexpr int kMaxRedirects = 5;

    explicit SameOriginAccessManager(QObject* parent = nullptr);

    static bool isSameOrigin(const QUrl& a, const QUrl& b);
    // The property a refused reply carries: the address it was sent on to.
    static const char* refusedRedirectProperty() { return "tumopayRefusedRedirect"; }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override;
};
