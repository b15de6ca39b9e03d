/*
 * Turns a request into one line of text and appends it to the stream. write() stamps the time,
 * line() lays out the fields through escaped(), and only the finished bytes go out under the
 * mutex.
 */
#include "sandbox/lib/requestlog.h"

#include <QDateTime>

QString RequestLog::escaped(const QString& field, Spaces spaces)
{
    if (field.isEmpty())
        return QStringLiteral("-");
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        const char16_t u = c.unicode();
        // Surrogates stand only in valid pairs; a lone one would garble the line.
        const bool paired = (c.isHighSurrogate() && i + 1 < field.size() && field.at(i + 1).isLowSurrogate())
            || (c.isLowSurrogate() && i > 0 && field.at(i - 1).isHighSurrogate());
        if (u == u'\\') {
            out += QStringLiteral("\\\\");
        } else if (u < 0x20 || u == 0x7F || (u == 0x20 && spaces == Spaces::Escape)) {
            // An escape character (0x1B) comes out as \x1b and a space as \x20, so "a b" stays the
            // single word a\x20b.
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        } else if ((u >= 0x80 && u <= 0x9F) || u == 0x2028 || u == 0x2029 || (c.isSurrogate() && !paired)
                   || c.category() == QChar::Other_Format) {
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

QString RequestLog::line(const QString& time, const Entry& e)
{
    return QStringLiteral("%1 %2 customer=%3 order=%4 outcome=%5 %6ms")
        .arg(time, escaped(e.interface), escaped(e.customer), escaped(e.order), escaped(e.outcome, Spaces::Keep))
        .arg(e.elapsedMs);
}

void RequestLog::write(const Entry& e)
{
    const QString l =
        line(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), e) + u'\n';
    const QByteArray bytes = l.toUtf8();
    std::lock_guard lock(m_mutex);
    // One call writes text and newline together under the lock, so lines from several threads
    // cannot mix.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_out);
    std::fflush(m_out);
}
