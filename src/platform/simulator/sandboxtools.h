#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <optional>

// The sandbox bank's tools as the simulator reaches them: the text messages
// its carrier stand-in "sent" and the picture code it served, read for this
// phone's session. Only in sandbox mode, which the deployment names as its
// environment ("sandbox"); a real bank is never asked.
class SandboxTools final
{
public:
    // The session cookie of the sandbox bank.
    static constexpr char kSessionCookie[] = "TPSESSION";

    static bool isSandboxMode();
    // The tools' address below the bank's origin ("/sandbox/<path>"); empty
    // outside sandbox mode.
    static QUrl toolUrl(const QString& path, const QUrlQuery& query = {});
    // This phone's session with the bank, "" before the first picture.
    static QString sessionId();

    // GET of a tool's JSON; done gets the object, or nothing and the reason.
    using Done = std::function<void(const std::optional<QJsonObject>& answer, const QString& error)>;
    static void getJson(const QUrl& url, QObject* context, Done done);

    static constexpr int kTimeoutMs = 5000;
};
