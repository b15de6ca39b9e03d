#pragma once

#include <QString>
#include <optional>

// Degrees of latitude or longitude as the phones send them.
class CoordinateText final
{
public:
    // A finite number within ±limit (surrounding blanks allowed); nothing for
    // anything else.
    static std::optional<double> parse(const QString& text, double limit);
};
