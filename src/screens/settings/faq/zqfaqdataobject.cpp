/*
 * Maps four key names to fields by exact, case-sensitive comparison; setting the same key again
 * overwrites the earlier value.
 */
#include "screens/settings/faq/zqfaqdataobject.h"

void ZQFAQDataObject::setValueForKey(const QString& value, const QString& key)
{
    if (key == QLatin1String("question"))
        question = value;
    else if (key == QLatin1String("answer"))
        answer = value;
    else if (key == QLatin1String("photo"))
        photo = value;
    else if (key == QLatin1String("memo"))
        memo = value;
}
