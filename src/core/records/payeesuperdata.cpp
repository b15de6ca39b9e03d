/*
 * Fills a record's hash: parserMap hands each entry to parserData, which stores only text under a
 * name the subclass lists.
 */
#include "core/records/payeesuperdata.h"

void PayeeSuperData::parserData(const Node& value, const QString& elementName)
{
    if (!value.isText())
        return;
    const QString text = value.toText();
    // A blank value therefore does not overwrite one stored earlier.
    if (text.trimmed().isEmpty())
        return;
    if (!fieldNames().contains(elementName))
        return;
    m_fields.insert(elementName, text);
}

void PayeeSuperData::parserMap(const Node& map)
{
    if (!map.isMap())
        return;
    for (const QString& key : map.allSortedKeys())
        parserData(map.value(key), key);
}

// Unlike parserData this accepts blank text, so a field can be present and empty.
void PayeeSuperData::setField(const QString& name, const QString& value)
{
    if (fieldNames().contains(name))
        m_fields.insert(name, value);
}
