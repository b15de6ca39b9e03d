/*
 * Decides whether a form carries the signature expected for its time stamp, and whether that stamp
 * is near enough to the server's clock. check looks at the channel, then the signature, then the
 * age, so Stale is reported only for a stamp whose signature matched. stamp supplies the span and
 * the expected cipher text, from a cache with its own mutex.
 */
#include "sandbox/lib/signaturechecker.h"

#include "core/security/signencrypt.h"
#include "sandbox/lib/sandboxclock.h"

#include <QDateTime>

SignatureChecker::SignatureChecker(QByteArray key, const SandboxClock& clock, int maxAgeSeconds,
                                   int maxSkewSeconds)
    : m_key(std::move(key)),
      m_clock(clock),
      m_maxAgeMs(qint64(maxAgeSeconds) * 1000),
      m_maxSkewMs(qint64(maxSkewSeconds) * 1000)
{
}

std::optional<std::pair<qint64, qint64>> SignatureChecker::stampSpan(const QString& stamp)
{
    for (const QChar c : stamp)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    if (stamp.size() == 8) {
        const QDate d = QDate::fromString(stamp, QStringLiteral("yyyyMMdd"));
        if (!d.isValid())
            return std::nullopt;
        const qint64 start = d.startOfDay().toMSecsSinceEpoch();
        // The end is the next local midnight rather than start plus 24 hours, because a day with a
        // clock change is shorter or longer.
        return std::make_pair(start, d.addDays(1).startOfDay().toMSecsSinceEpoch());
    }
    if (stamp.size() == 14) {
        const QDateTime t = QDateTime::fromString(stamp, QStringLiteral("yyyyMMddHHmmss"));
        if (!t.isValid())
            return std::nullopt;
        const qint64 start = t.toMSecsSinceEpoch();
        return std::make_pair(start, start + 1000);
    }
    return std::nullopt;
}

std::optional<SignatureChecker::Stamp> SignatureChecker::stamp(const QString& text) const
{
    {
        std::lock_guard lock(m_cacheMutex);
        const auto it = m_cache.constFind(text);
        if (it != m_cache.constEnd())
            return it.value();
    }
    // Local-time conversion and the cipher cost microseconds; both are kept.
    const auto span = stampSpan(text);
    if (!span)
        return std::nullopt;
    Stamp s{span->first, span->second, SignEncrypt::stringBy3DesEncoding(QStringLiteral("8#") + text, m_key)};
    // The lock is not held during the cipher, so two threads may work out the same stamp; the
    // later insert replaces an equal entry.
    std::lock_guard lock(m_cacheMutex);
    // Stamps come from requests, so the cache is emptied at 4096 entries to bound its memory; a
    // dropped stamp is worked out again.
    if (m_cache.size() >= 4096)
        m_cache.clear();
    m_cache.insert(text, s);
    return s;
}

SignatureChecker::Result SignatureChecker::check(const FormBody& form) const
{
    if (form.value(QStringLiteral("channelType")) != QLatin1String("8"))
        return Result::BadChannel;
    const QString sign = form.value(QStringLiteral("signData"));
    if (sign.isEmpty() || m_key.size() < 24)
        return Result::Forged;
    const auto s = stamp(form.value(QStringLiteral("timeStamp")));
    if (!s || s->signature.isEmpty() || s->signature.compare(sign, Qt::CaseInsensitive) != 0)
        return Result::Forged;
    const qint64 now = m_clock.nowMs();
    // With 43200 seconds of age, yesterday's day stamp ended at midnight: it still passes at 11:59
    // and is stale from 12:00 on.
    if (s->end <= now - m_maxAgeMs || s->start > now + m_maxSkewMs)
        return Result::Stale;
    return Result::Ok;
}
