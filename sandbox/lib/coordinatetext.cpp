/*
 * Turns text into a bounded number; NaN passes both range comparisons, hence the finite check.
 */
#include "sandbox/lib/coordinatetext.h"

#include <cmath>

std::optional<double> CoordinateText::parse(const QString& text, double limit)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < -limit || v > limit)
        return std::nullopt;
    return v;
}
