#pragma once

#include "sandbox/lib/formbody.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <mutex>
#include <optional>
#include <utility>

class SandboxClock;

// Checks the request signature of the interfaces usable without login:
// "channelType" 8, "timeStamp" a day ("yyyyMMdd") or a second
// ("yyyyMMddHHmmss") of the server's local time within the allowed window,
// and "signData" the triple-DES text of "8#" and the stamp under the key.
class SignatureChecker final
{
public:
    enum class Result { Ok, BadChannel, Forged, Stale };

    SignatureChecker(QByteArray key, const SandboxClock& clock, int maxAgeSeconds, int maxSkewSeconds);

    Result check(const FormBody& form) const;
    // The span a stamp names, [start, end) in ms since 1970; nothing when it
    // is not a valid day or second.
    static std::optional<std::pair<qint64, qint64>> stampSpan(const QString& stamp);

private:
    struct Stamp
    {
        qint64 start = 0;
        qint64 end = 0;
        QString signature;
    };
    // The span and cipher text of a well-formed stamp.
    std::optional<Stamp> stamp(const QString& text) const;

    QByteArray m_key;
    // Day stamps repeat all day and second stamps for a whole run: the
    // cipher text of a stamp is kept rather than made anew for every poll.
    mutable std::mutex m_cacheMutex;
    mutable QHash<QString, Stamp> m_cache;
    const SandboxClock& m_clock;
    qint64 m_maxAgeMs;
    qint64 m_maxSkewMs;
};
