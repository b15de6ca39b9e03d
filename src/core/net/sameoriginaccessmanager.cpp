/*
 * Leaves the decision on a redirect to a slot connected to the reply. createRequest imposes the
 * user-verified policy, under which Qt announces a redirect through redirected and goes on only
 * once redirectAllowed is emitted. The slot either emits that signal or marks the reply and aborts
 * it. A second slot, on errorOccurred, marks replies whose redirect Qt itself gave up for its
 * scheme. Both share the refuse lambda, which logs the refusal and sets the property.
 */
#include "core/net/sameoriginaccessmanager.h"

#include <QNetworkReply>
#include <cstdio>

SameOriginAccessManager::SameOriginAccessManager(QObject* parent) : QNetworkAccessManager(parent)
{
    setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

bool SameOriginAccessManager::isSameOrigin(const QUrl& a, const QUrl& b)
{
    const QString scheme = a.scheme().toLower();
    if (scheme != b.scheme().toLower() || a.host().compare(b.host(), Qt::CaseInsensitive) != 0)
        return false;
    // A missing port counts as the scheme's default, so an https URL without a port equals one
    // with port 443. For other schemes a missing port stays -1 and equals only another -1.
    const int defaultPort = scheme == u"https" ? 443 : scheme == u"http" ? 80 : -1;
    return a.port(defaultPort) == b.port(defaultPort);
}

namespace {
// The platform keeps the method, and so the body, on these.
bool keepsMethod(int status)
{
    return status == 307 || status == 308;
}

bool sendsBody(QNetworkAccessManager::Operation op)
{
    return op == QNetworkAccessManager::PostOperation || op == QNetworkAccessManager::PutOperation
        || op == QNetworkAccessManager::CustomOperation;
}
} // namespace

QNetworkReply* SameOriginAccessManager::createRequest(Operation op, const QNetworkRequest& request,
                                                      QIODevice* outgoingData)
{
    QNetworkRequest guarded(request);
    guarded.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // A request may lower the limit but not raise it: 50 becomes 5, 2 stays 2 and a negative value
    // becomes 0.
    guarded.setMaximumRedirectsAllowed(qBound(0, request.maximumRedirectsAllowed(), kMaxRedirects));
    QNetworkReply* reply = QNetworkAccessManager::createRequest(op, guarded, outgoingData);
    const QUrl origin = request.url();
    const auto refuse = [reply, origin](int status, const QUrl& target) {
        const QByteArray line = QStringLiteral("tumopay: refused a redirect (HTTP %1) of %2 to %3\n")
                                    .arg(status)
                                    .arg(origin.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery),
                                         target.toString(QUrl::RemoveUserInfo))
                                    .toUtf8();
        fwrite(line.constData(), 1, size_t(line.size()), stderr);
        reply->setProperty(refusedRedirectProperty(), target);
    };
    // origin is the URL of the first request, so in a chain each hop is compared with that one and
    // not with the hop before it. The reply is also the context object, which ends the connection,
    // and the use of the captured pointer, together with the reply.
    connect(reply, &QNetworkReply::redirected, reply, [reply, origin, op, refuse](const QUrl& target) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Status 0 means that the reply carries no status; it is treated like one that keeps the
        // body. Within the same origin a POST answered by 302 goes on and one answered by 307 is
        // refused, while a GET goes on in both cases.
        const bool resendsBody = sendsBody(op) && (keepsMethod(status) || status == 0);
        if (isSameOrigin(origin, target) && !resendsBody) {
            Q_EMIT reply->redirectAllowed();
            return;
        }
        // The property is set before the abort is queued, so whoever handles the end of the reply
        // can already read it.
        refuse(status, target);
        // Not from inside the reply's own redirect handling.
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    });
    // A redirect to an address the client does not speak (ftp:, file:, …)
    // fails before it is offered above; it is refused all the same.
    connect(reply, &QNetworkReply::errorOccurred, reply, [reply, origin, refuse](QNetworkReply::NetworkError e) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray location = reply->rawHeader("Location");
        // The status and Location tests keep out a request whose own URL has an unknown scheme,
        // since that fails with the same error but without a redirect. A relative Location is
        // resolved before it is recorded.
        if (e == QNetworkReply::ProtocolUnknownError && status / 100 == 3 && !location.isEmpty())
            refuse(status, origin.resolved(QUrl::fromEncoded(location)));
    });
    return reply;
}
