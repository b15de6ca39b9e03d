#pragma once

#include <QByteArray>
#include <QString>

// The escapes of form bodies: values are sent with "%", "&", "=" and "+"
// escaped and nothing else, and %XX escapes of either case are undone.
class PercentCoding final
{
public:
    // "%", "&", "=" and "+" as %25, %26, %3D and %2B; every other character
    // as it is.
    static QString encodeFormValue(const QString& value);
    // Undoes %XX escapes; a "%" that starts no valid escape is kept as it is,
    // and "+" is left alone.
    static QByteArray decode(const QByteArray& text);
};
