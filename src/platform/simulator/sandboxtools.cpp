/*
 * Builds tool addresses on the bank's host and fetches JSON from them, with the interface table's
 * environment deciding whether there is an address at all. toolUrl gives an empty URL outside
 * sandbox mode and getJson answers such a URL with an error, so a caller can chain the two without
 * a check between. For that reason done may run before getJson returns, and otherwise runs from
 * the network reply.
 */
#include "platform/simulator/sandboxtools.h"

#include "core/net/interfacetable.h"
#include "core/net/networkaccess.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {
QUrl bankAddress()
{
    const InterfaceTable table = InterfaceTable::current();
    // An environment without an entry ends as a URL without a host, which toolUrl turns into an
    // empty one.
    return QUrl(table.table().value(u"serverAddress"_s).toObject().value(table.environment()).toString());
}
} // namespace

bool SandboxTools::isSandboxMode()
{
    return InterfaceTable::current().environment() == u"sandbox"_s;
}

QUrl SandboxTools::toolUrl(const QString& path, const QUrlQuery& query)
{
    if (!isSandboxMode())
        return {};
    const QUrl bank = bankAddress();
    if (!bank.isValid() || bank.host().isEmpty())
        return {};
    QUrl url;
    // Only scheme, host and port are taken over, so a path in the bank's own address does not get
    // in front of /sandbox/.
    url.setScheme(bank.scheme());
    url.setHost(bank.host());
    url.setPort(bank.port());
    url.setPath(u"/sandbox/"_s + path);
    url.setQuery(query);
    return url;
}

QString SandboxTools::sessionId()
{
    for (const QNetworkCookie& c : NetworkAccess::cookieJar().cookiesForUrl(bankAddress()))
        if (c.name() == kSessionCookie)
            return QString::fromLatin1(c.value());
    return {};
}

void SandboxTools::getJson(const QUrl& url, QObject* context, Done done)
{
    if (!url.isValid() || url.isEmpty()) {
        done(std::nullopt, u"the sandbox tools are only there in sandbox mode"_s);
        return;
    }
    QNetworkRequest request = NetworkAccess::request(url);
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply* reply = NetworkAccess::manager().get(request);
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, done = std::move(done)] {
        // Placed first to cover the early returns too; deletion waits for the event loop, so the
        // reply can still be read below.
        reply->deleteLater();
        const QByteArray body = reply->readAll();
        if (reply->error() != QNetworkReply::NoError) {
            done(std::nullopt, u"%1: %2"_s.arg(reply->url().path(), reply->errorString()));
            return;
        }
        QJsonParseError parseError{};
        const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
        if (!doc.isObject()) {
            done(std::nullopt, u"%1 did not answer with a JSON object"_s.arg(reply->url().path()));
            return;
        }
        done(doc.object(), QString());
    });
    // A context that goes first leaves the reply to end on its own.
    QObject::connect(context, &QObject::destroyed, reply, [reply] {
        reply->abort();
        reply->deleteLater();
    });
}
