/*
 * Builds the lists the FAQ screens read. loadData empties them and adds one entry to each per
 * question, so one index fits them all. The cutting estimates a line's length from one wide
 * character, then extends the line by measuring it.
 */
#include "screens/settings/faq/zqfaqmodel.h"

#include "platform/ui/uifont.h"

#include <QFontMetricsF>
#include <cmath>
#include <algorithm>

void ZQFAQModel::loadData(const ZQFAQData& data)
{
    faqData = data;
    listArray.clear();
    listData.clear();
    contentData.clear();
    for (const ZQFAQDataObject& object : data.faqList) {
        listArray.append(object.question);
        cutString(object.question, listData, kFontValue, kViewWidth);
        cutString(object.answer, contentData, kFontValue, kViewWidth);
    }
}

void ZQFAQModel::cutString(const QString& text, QList<QStringList>& container, double fontValue, double viewWidth)
{
    const QFontMetricsF metrics(UIFont::systemFontOfSize(fontValue));
    container.append(cutString(text, [&metrics](const QString& t) { return metrics.horizontalAdvance(t); }, viewWidth));
}

QStringList ZQFAQModel::cutString(const QString& text, const Measure& measure, double viewWidth)
{
    const double charWidth = measure(QStringLiteral("位"));
    const qsizetype length = text.size();
    // Characters per line; at least one, so that a width narrower than one
    // character still ends the cutting.
    qsizetype perLine = length;
    if (charWidth > 0 && std::isfinite(viewWidth / charWidth)) {
        const double n = std::floor(viewWidth / charWidth);
        // Compared as doubles first, so that a huge quotient is never converted to an integer.
        perLine = n >= double(length) ? length : std::max<qsizetype>(1, qsizetype(n));
    }
    // Empty text ends here too and gives one empty line, not an empty list.
    if (perLine >= length)
        return {text};
    // With a character width of 15 and a view width of 255, perLine is 17: 40 wide characters
    // become lines of 17, 17 and 6.
    QStringList lines;
    qsizetype start = 0;
    while (start < length) {
        if (start + perLine >= length) {
            lines.append(text.mid(start));
            break;
        }
        QString line = text.mid(start, perLine);
        start += perLine;
        // Narrow characters leave room, so more are added until the line reaches viewWidth -
        // charWidth: at 7.5 each, 17 characters grow to 32, which measure 240.
        while (measure(line) < viewWidth - charWidth && start < length) {
            line += text.at(start);
            ++start;
        }
        lines.append(line);
    }
    return lines;
}
