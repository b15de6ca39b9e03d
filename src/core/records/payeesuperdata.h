#pragma once

#include "core/tree/node.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Base of the receiving-side records: a record is filled by matching the
// keys of a response-tree map to its field names. A field never filled is
// absent, which is not the same as holding the empty text.
class PayeeSuperData
{
public:
    virtual ~PayeeSuperData() = default;

    // Sets the field named elementName to value when value is text that is
    // not blank (white space and line breaks only); the value is kept
    // untrimmed. Unknown names and non-text values are ignored.
    void parserData(const Node& value, const QString& elementName);
    // Feeds every entry of a map, in the tree's key order.
    void parserMap(const Node& map);

    bool hasField(const QString& name) const { return m_fields.contains(name); }
    QString field(const QString& name) const { return m_fields.value(name); }
    void setField(const QString& name, const QString& value);

    virtual QStringList fieldNames() const = 0;

private:
    QHash<QString, QString> m_fields;
};
