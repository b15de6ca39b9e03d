#pragma once

#include <QString>

// One question of the FAQ, filled by key name from one entry of the list.
class ZQFAQDataObject
{
public:
    QString question;
    QString answer;
    QString photo;   // "YES": the answer page shows the example picture
    QString memo;    // carried, not shown

    // Sets the field named key; a key without a field is ignored.
    void setValueForKey(const QString& value, const QString& key);
    bool showsPhoto() const { return photo == QLatin1String("YES"); }
};
