/*
 * Turns the FAQ tree into question objects: fromTree picks the list and getFAQDataObjects copies
 * each map entry key by key.
 */
#include "screens/settings/faq/zqfaqdata.h"

QList<ZQFAQDataObject> ZQFAQData::getFAQDataObjects(const QList<Node>& entries)
{
    QList<ZQFAQDataObject> objects;
    for (const Node& entry : entries) {
        if (!entry.isMap())
            continue;
        ZQFAQDataObject object;
        const QStringList keys = entry.keys();
        for (const QString& key : keys) {
            if (key != QLatin1String("Element"))
                object.setValueForKey(entry.value(key).toText(), key);
        }
        // Appended even if no key matched a field, so such an entry still takes a place in the
        // list.
        objects.append(object);
    }
    return objects;
}

ZQFAQData ZQFAQData::fromTree(const Node& tree)
{
    ZQFAQData data;
    data.faqList = getFAQDataObjects(tree.getArrayByString(QStringLiteral("faqList")));
    return data;
}
