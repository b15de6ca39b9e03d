#pragma once

#include <QFont>
#include <QList>
#include <QString>

// Where a wrapped text's last line begins, and how many lines it takes.
struct TextRows
{
    int lastLineStart = 0;
    int rows = 1;
    bool operator==(const TextRows&) const = default;
};

// Breaks text into lines of at most width points in font, filling each line
// from its start (runs of 20 characters measured first) with at least one
// character a line, so that a label can be placed right behind the end of
// the wrapped text. The empty text is one line starting at 0.
TextRows calculateRowWithFontAndWidth(const QString& text, const QFont& font, qreal width);

// Where every line of that breaking begins (the first at 0); the empty text
// is one line.
QList<qsizetype> lineStartsWithFontAndWidth(const QString& text, const QFont& font, qreal width);
