#pragma once

#include "core/tree/node.h"

#include <QList>

// Builds account records from the maps of a response-tree list: for each map
// one record, every key (in allSortedKeys order) setting the field of the
// same name; keys that name no field are dropped. Record needs
// setValueForKey(key, text).
template <class Record>
Record recordFromMap(const Node& map)
{
    Record record;
    for (const QString& key : map.allSortedKeys())
        record.setValueForKey(key, map.value(key).toText());
    return record;
}
