#pragma once

#include <QtGlobal>

// One event of the shake detector at a 0-based sample number.
struct ShakeEvent
{
    enum class Kind { Recognised, Ended };
    Kind kind = Kind::Recognised;
    qint64 index = 0;

    friend bool operator==(const ShakeEvent&, const ShakeEvent&) = default;
};
