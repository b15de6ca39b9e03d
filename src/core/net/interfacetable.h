#pragma once

#include <QJsonObject>
#include <QString>

// The interface table: turns an interface name into an address and the
// settings that say how its answer is read. Built over the "Urls" object of
// the deployment (or any table of the same layout).
class InterfaceTable final
{
public:
    // The settings an exchange keeps for one request.
    struct Resolved
    {
        QString urlString;    // the full address
        int dataType = -1;    // 0 XML, 1 JSON, -1 the manager's default, other: unread
        bool noParser = false;
        QString cache;        // "YES", "name=value" or empty
        bool known = false;   // the table holds the interface
    };

    InterfaceTable() = default;
    explicit InterfaceTable(QJsonObject table) : m_table(std::move(table)) {}
    // The table of the current deployment, as it is now.
    static InterfaceTable current();

    QString environment() const;
    QString getUrlStringWithUrlType(const QString& urlType, bool isCustom) const;
    // Server or custom interface by name; "customUrlType" takes its address
    // from the caller and is not resolved here.
    Resolved resolve(const QString& urlType, bool isCustom) const;

    int requestTimeout() const;   // seconds; 0 when absent
    int defaultDataType() const;  // 0 when absent
    bool debug() const;
    bool networkActivityIndicatorVisible() const;

    const QJsonObject& table() const { return m_table; }

    // Table values may be written as JSON numbers/booleans or as text.
    static int intValue(const QJsonValue& v, int fallback);
    static bool boolValue(const QJsonValue& v);

private:
    QJsonObject m_table;
};
