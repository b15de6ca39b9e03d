#include "sandbox/lib/formbody.h"

#include "core/common/percentcoding.h"

QByteArray FormBody::percentDecode(const QByteArray& text)
{
    return PercentCoding::decode(text);
}

FormBody FormBody::parse(const QByteArray& body)
{
    FormBody f;
    for (const QByteArray& part : body.split('&')) {
        if (part.isEmpty())
            continue;
        const qsizetype eq = part.indexOf('=');
        const QByteArray name = eq < 0 ? part : part.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : part.mid(eq + 1);
        f.m_pairs.append({QString::fromUtf8(percentDecode(name)), QString::fromUtf8(percentDecode(value))});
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

int FormBody::count(const QString& name) const
{
    int n = 0;
    for (const auto& p : m_pairs)
        if (p.first == name)
            ++n;
    return n;
}

QByteArray FormBody::encodeValue(const QString& value)
{
    return PercentCoding::encodeFormValue(value).toUtf8();
}
