#pragma once

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

// One usage event as handed to the analytics client: a path, a description
// and named text parameters in the order they were first set.
class AnalyticsEvent
{
public:
    AnalyticsEvent() = default;
    AnalyticsEvent(const QString& path, const QString& description);

    QString path() const { return m_path; }
    QString description() const { return m_description; }

    // Setting a name again replaces its value in place.
    void setParameter(const QString& name, const QString& value);
    QString parameter(const QString& name) const;   // "" when absent
    bool hasParameter(const QString& name) const;
    QList<QPair<QString, QString>> parameters() const { return m_parameters; }

    // {"path": …, "description": …, "params": {name: value, …}}
    QJsonObject toJson() const;

    bool operator==(const AnalyticsEvent&) const = default;

private:
    QString m_path;
    QString m_description;
    QList<QPair<QString, QString>> m_parameters;
};
