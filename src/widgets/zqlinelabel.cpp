/*
 * Breaks and paints the text itself instead of leaving it to QLabel. rowCount() and paintEvent()
 * take their line starts from the same function with the same font and width, so the count agrees
 * with the rows drawn, up to the maximum.
 */
#include "widgets/zqlinelabel.h"

#include "widgets/linefitting.h"

#include <QPainter>

ZQLineLabel::ZQLineLabel(QWidget* parent) : QLabel(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void ZQLineLabel::setRowPitch(int points)
{
    m_rowPitch = points;
    update();
}

void ZQLineLabel::setTextColor(const QColor& color)
{
    m_textColor = color;
    update();
}

void ZQLineLabel::setMaximumRows(int rows)
{
    m_maximumRows = rows;
    update();
}

int ZQLineLabel::rowCount() const
{
    // Not capped by m_maximumRows, so it can exceed the rows drawn.
    return int(lineStartsWithFontAndWidth(text(), font(), width()).size());
}

void ZQLineLabel::paintEvent(QPaintEvent*)
{
    const QString t = text();
    if (t.isEmpty())
        return;
    QPainter p(this);
    p.setFont(font());
    p.setPen(m_textColor);
    const QList<qsizetype> starts = lineStartsWithFontAndWidth(t, font(), width());
    for (qsizetype i = 0; i < starts.size() && i < m_maximumRows; ++i) {
        // Starts of 0 and 12 in a text of 20 give characters 0 to 11 and 12 to 19.
        const qsizetype end = i + 1 < starts.size() ? starts.at(i + 1) : t.size();
        p.drawText(QRect(0, int(i) * m_rowPitch, width(), kRowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   t.mid(starts.at(i), end - starts.at(i)));
    }
}
