/*
 * Splits a form body into decoded pairs kept in body order. Lookups scan from the front, so a
 * repeated name stays stored but value gives its first occurrence.
 */
#include "sandbox/lib/formbody.h"

#include "core/common/percentcoding.h"

FormBody FormBody::parse(const QByteArray& body)
{
    FormBody f;
    for (const QByteArray& part : body.split('&')) {
        if (part.isEmpty())
            continue;
        const qsizetype eq = part.indexOf('=');
        const QByteArray name = eq < 0 ? part : part.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : part.mid(eq + 1);
        // Decoding after splitting keeps escaped separators inside a value: "a=1%262" is one pair
        // with value "1&2".
        f.m_pairs.append(
            {QString::fromUtf8(PercentCoding::decode(name)), QString::fromUtf8(PercentCoding::decode(value))});
    }
    return f;
}

bool FormBody::has(const QString& name) const
{
    for (const auto& p : m_pairs)
        if (p.first == name)
            return true;
    return false;
}

QString FormBody::value(const QString& name) const
{
    for (const auto& p : m_pairs)
        if (p.first == name)
            return p.second;
    return QString();
}

bool FormBody::exceeds(qsizetype maxChars, qsizetype maxFields) const
{
    // Repeated names count separately; lengths are of decoded UTF-16 text, not bytes.
    if (m_pairs.size() > maxFields)
        return true;
    for (const auto& p : m_pairs)
        if (p.first.size() > maxChars || p.second.size() > maxChars)
            return true;
    return false;
}
