/*
 * Breaks text into lines that fit a width, character by character and without regard to words.
 * Each round measures a probe run, shortens or lengthens it to fit, and starts the next line where
 * it ends.
 */
#include "widgets/linefitting.h"

#include <QFontMetricsF>

namespace {
constexpr int kProbeRun = 20;
} // namespace

TextRows calculateRowWithFontAndWidth(const QString& text, const QFont& font, qreal width)
{
    // The list is never empty, as empty text yields {0}; last() is therefore valid, and empty text
    // counts as one row.
    const QList<qsizetype> starts = lineStartsWithFontAndWidth(text, font, width);
    return {int(starts.last()), int(starts.size())};
}

QList<qsizetype> lineStartsWithFontAndWidth(const QString& text, const QFont& font, qreal width)
{
    if (text.isEmpty())
        return {0};
    const QFontMetricsF metrics(font);
    const auto widthOf = [&](qsizetype from, qsizetype count) { return metrics.horizontalAdvance(text.mid(from, count)); };
    // The longest run below start characters (going down) that fits, or one.
    const auto longestFitting = [&](qsizetype from, qsizetype start) {
        for (qsizetype n = start; n >= 1; --n) {
            if (widthOf(from, n) <= width)
                return n;
        }
        // At least one character, however narrow the width, or the loop below would never advance.
        return qsizetype(1);
    };

    const qsizetype length = text.size();
    qsizetype from = 0;
    QList<qsizetype> starts;
    while (from < length) {
        starts.append(from);
        const qsizetype remaining = length - from;
        qsizetype line = 0;
        if (remaining <= kProbeRun) {
            line = widthOf(from, remaining) <= width ? remaining : longestFitting(from, remaining - 1);
        } else {
            const qreal probe = widthOf(from, kProbeRun);
            if (probe > width) {
                line = longestFitting(from, kProbeRun - 1);
            } else if (probe < width) {
                // Growing stops before an exact fit: with characters 10 wide and width 250, 24 are
                // taken, so 30 characters give starts 0 and 24.
                line = kProbeRun;
                while (from + line < length && widthOf(from, line + 1) < width)
                    ++line;
            } else {
                line = kProbeRun;
            }
        }
        from += line;
    }
    return starts;
}
