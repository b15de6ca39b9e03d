#pragma once

#include "core/tree/node.h"
#include "screens/settings/faq/zqfaqdataobject.h"

#include <QList>

// The FAQ document: its questions in list order.
class ZQFAQData
{
public:
    QList<ZQFAQDataObject> faqList;

    // One object per entry that is a map, every key but "Element" set by
    // name; entries that are not maps are skipped.
    static QList<ZQFAQDataObject> getFAQDataObjects(const QList<Node>& entries);
    // From the response tree of the FAQ document ("faqList"; none gives an empty list).
    static ZQFAQData fromTree(const Node& tree);
};
