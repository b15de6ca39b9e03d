#pragma once

#include <QByteArray>

// Undoes %XX escapes (either case of hex digit); a "%" that starts no valid
// escape is kept as it is, and "+" is left alone.
class PercentDecoding final
{
public:
    static QByteArray decode(const QByteArray& text);
};
