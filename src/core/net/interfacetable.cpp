/*
 * Looks up interface names in a JSON table and turns them into an address plus the settings for
 * reading the answer. Lookups go through the environment name stored in the same table, and
 * resolve() combines the address with the entry's own settings. Absent keys give empty objects and
 * strings along the way, so a failed lookup ends in an empty or partial address, not an error. The
 * two static converters let numbers and switches be written as JSON values or as text.
 */
#include "core/net/interfacetable.h"

#include "core/common/deploymentconfig.h"

#include <cmath>
#include <limits>

InterfaceTable InterfaceTable::current()
{
    return InterfaceTable(DeploymentConfig::current().urls);
}

// Fractions are cut toward zero, so 3.9 gives 3. The fallback serves values that are neither
// number, boolean nor text, and NaN; text without leading digits gives 0 instead.
int InterfaceTable::intValue(const QJsonValue& v, int fallback)
{
    if (v.isDouble()) {
        // Saturated: a number past int's range must not reach the conversion.
        const double d = v.toDouble();
        // NaN fails both range comparisons below and would reach the int conversion, which is
        // undefined for it.
        if (std::isnan(d))
            return fallback;
        if (d >= double(std::numeric_limits<int>::max()))
            return std::numeric_limits<int>::max();
        if (d <= double(std::numeric_limits<int>::min()))
            return std::numeric_limits<int>::min();
        return int(d);
    }
    if (v.isBool())
        return v.toBool() ? 1 : 0;
    if (v.isString()) {
        // The leading decimal number, as a property list's integer reads,
        // saturated like a number.
        const QString s = v.toString().trimmed();
        qsizetype end = 0;
        const bool negative = end < s.size() && s.at(end) == u'-';
        if (end < s.size() && (s.at(end) == u'-' || s.at(end) == u'+'))
            ++end;
        const qsizetype digits = end;
        while (end < s.size() && s.at(end) >= u'0' && s.at(end) <= u'9')
            ++end;
        if (end == digits)
            return 0;
        bool ok = false;
        // The scan leaves only a sign and digits, so "12abc" converts as 12 and a failure here
        // means overflow: "99999999999" becomes the largest int.
        const int n = s.left(end).toInt(&ok);
        if (ok)
            return n;
        return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    return fallback;
}

// Numbers and text differ: the number 2 is true, the text "2" is false.
bool InterfaceTable::boolValue(const QJsonValue& v)
{
    if (v.isBool())
        return v.toBool();
    if (v.isDouble())
        return v.toDouble() != 0;
    if (v.isString()) {
        const QString s = v.toString().trimmed().toLower();
        return s == u"yes" || s == u"true" || s == u"1";
    }
    return false;
}

QString InterfaceTable::environment() const
{
    return m_table.value(QStringLiteral("ZQ_ENVIRONMENT")).toString();
}

QString InterfaceTable::getUrlStringWithUrlType(const QString& urlType, bool isCustom) const
{
    const QString env = environment();
    // A custom entry holds a full address per environment; a server entry holds one path that is
    // joined to the environment's base address.
    if (isCustom)
        return m_table.value(QStringLiteral("customInterface")).toObject().value(urlType).toObject().value(env).toString();
    const QString base = m_table.value(QStringLiteral("serverAddress")).toObject().value(env).toString();
    const QString path = m_table.value(QStringLiteral("serverInterface")).toObject().value(urlType).toObject()
                             .value(QStringLiteral("urlString")).toString();
    return base + u'/' + path;
}

InterfaceTable::Resolved InterfaceTable::resolve(const QString& urlType, bool isCustom) const
{
    Resolved r;
    r.urlString = getUrlStringWithUrlType(urlType, isCustom);
    const QString group = isCustom ? QStringLiteral("customInterface") : QStringLiteral("serverInterface");
    const QJsonValue entryValue = m_table.value(group).toObject().value(urlType);
    const QJsonObject entry = entryValue.toObject();
    // An unknown server name still gets the base address and a slash in urlString, so callers must
    // check known before using it.
    r.known = entryValue.isObject();
    // An entry without a path has no address of its own: the base address
    // alone is another interface, or none.
    if (r.known && !isCustom && entry.value(QStringLiteral("urlString")).toString().isEmpty())
        r.urlString.clear();
    r.noParser = boolValue(entry.value(QStringLiteral("noParser")));
    r.cache = entry.value(QStringLiteral("cache")).toString();
    const QJsonValue type = entry.value(QStringLiteral("dataType"));
    if (isCustom)
        r.dataType = intValue(type, 0);   // the table's default does not apply
    else
        r.dataType = type.isUndefined() || type.isNull() ? -1 : intValue(type, -1);
    return r;
}

int InterfaceTable::requestTimeout() const
{
    return intValue(m_table.value(QStringLiteral("requestTimeout")), 0);
}

int InterfaceTable::defaultDataType() const
{
    return intValue(m_table.value(QStringLiteral("dataType")), 0);
}

bool InterfaceTable::debug() const
{
    return boolValue(m_table.value(QStringLiteral("Debug")));
}

bool InterfaceTable::networkActivityIndicatorVisible() const
{
    return boolValue(m_table.value(QStringLiteral("networkActivityIndicatorVisible")));
}
