#pragma once

#include "sandbox/lib/formbody.h"

#include <QByteArray>
#include <QString>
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
    QByteArray m_key;
    const SandboxClock& m_clock;
    qint64 m_maxAgeMs;
    qint64 m_maxSkewMs;
};
