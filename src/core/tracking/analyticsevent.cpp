/*
 * Holds a usage event's path, description and parameters, and turns them into JSON. Parameters sit
 * in a list searched from the front, which keeps their order; setParameter keeps names unique.
 */
#include "core/tracking/analyticsevent.h"

using namespace Qt::StringLiterals;

AnalyticsEvent::AnalyticsEvent(const QString& path, const QString& description)
    : m_path(path), m_description(description)
{
}

void AnalyticsEvent::setParameter(const QString& name, const QString& value)
{
    for (auto& p : m_parameters) {
        if (p.first == name) {
            p.second = value;
            return;
        }
    }
    m_parameters.append({name, value});
}

QString AnalyticsEvent::parameter(const QString& name) const
{
    for (const auto& p : m_parameters) {
        if (p.first == name)
            return p.second;
    }
    // An absent name and an empty value look alike here; hasParameter tells them apart.
    return {};
}

bool AnalyticsEvent::hasParameter(const QString& name) const
{
    for (const auto& p : m_parameters) {
        if (p.first == name)
            return true;
    }
    return false;
}

QJsonObject AnalyticsEvent::toJson() const
{
    // QJsonObject sorts its keys, so the insertion order is not carried into the JSON.
    QJsonObject params;
    for (const auto& p : m_parameters)
        params.insert(p.first, p.second);
    return QJsonObject{{u"path"_s, m_path}, {u"description"_s, m_description}, {u"params"_s, params}};
}
