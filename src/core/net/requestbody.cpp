/*
 * Builds form bodies pair by pair and splits them back into names and values. add() and append()
 * grow one text and share the rule for the joining ampersand; fromPairs() and parse() convert
 * whole lists. Only values are encoded and decoded, so names must already be fit for a body.
 * signedPrefix() picks the time stamp and device identifier a signing template needs.
 */
#include "core/net/requestbody.h"

#include "core/common/percentcoding.h"
#include "core/store/globaldatamanager.h"
#include "core/store/systemdate.h"

RequestBody& RequestBody::add(const QString& name, const QString& value)
{
    // With Lead::Ampersand even the first pair gets a separator, so the body starts "&name=".
    if (!m_text.isEmpty() || m_lead == Lead::Ampersand)
        m_text += u'&';
    m_text += name + u'=' + encodeValue(value);
    return *this;
}

// Takes pairs that are already encoded. One leading ampersand is dropped so the join doesn't
// double it: "&a=1" after "b=2" gives "b=2&a=1".
RequestBody& RequestBody::append(const QString& encodedPairs)
{
    QString pairs = encodedPairs;
    if (pairs.startsWith(u'&'))
        pairs.remove(0, 1);
    if (pairs.isEmpty())
        return *this;
    if (!m_text.isEmpty() || m_lead == Lead::Ampersand)
        m_text += u'&';
    m_text += pairs;
    return *this;
}

QString RequestBody::encodeValue(const QString& value)
{
    return PercentCoding::encodeFormValue(value);
}

// Undoes four escapes only; others, such as "%20", stay as they are. One pass means nothing is
// decoded twice: "%2526" becomes "%26", not "&".
QString RequestBody::decodeValue(const QString& value)
{
    if (!value.contains(u'%'))
        return value;
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) == u'%' && i + 2 < value.size()) {
            const QStringView code = QStringView(value).mid(i + 1, 2);
            if (code.compare(u"25", Qt::CaseInsensitive) == 0) { out += u'%'; i += 2; continue; }
            if (code.compare(u"26", Qt::CaseInsensitive) == 0) { out += u'&'; i += 2; continue; }
            if (code.compare(u"3D", Qt::CaseInsensitive) == 0) { out += u'='; i += 2; continue; }
            if (code.compare(u"2B", Qt::CaseInsensitive) == 0) { out += u'+'; i += 2; continue; }
        }
        out += value.at(i);
    }
    return out;
}

QList<RequestBody::Pair> RequestBody::parse(const QString& body)
{
    QList<Pair> pairs;
    const QStringList fields = body.split(u'&', Qt::SkipEmptyParts);
    for (const QString& field : fields) {
        // Splits at the first equals sign, so "a=b=c" gives the value "b=c". A field without one
        // is kept with a null value, and fromPairs() would write it back with an equals sign.
        const qsizetype eq = field.indexOf(u'=');
        if (eq < 0)
            pairs.append({field, QString()});
        else
            pairs.append({field.left(eq), decodeValue(field.mid(eq + 1))});
    }
    return pairs;
}

QString RequestBody::fromPairs(const QList<Pair>& pairs, Lead lead)
{
    RequestBody b(lead);
    for (const Pair& p : pairs)
        b.add(p.first, p.second);
    return b.toString();
}

QString RequestBody::signedPrefix(SignEncrypt::SignTemplate t)
{
    using T = SignEncrypt::SignTemplate;
    // DayStamp alone takes the system time string; the other templates use the time in seconds.
    const QString stamp = t == T::DayStamp ? SystemDate::getSystemTimeString() : SystemDate::getCurrentTimeForSeconds();
    // The server-time request carries no device identifier; do not make one for it.
    const QString deviceId = t == T::SysTime ? QString() : GlobalDataManager::getDeviceId();
    return SignEncrypt::signedPrefix(t, stamp, deviceId);
}
