/*
 * Shows a column of rows as a wheel that can be dragged, tapped or scrolled. m_offset is the row
 * at the centre, with fractions while moving, and m_selected is the row chosen. User input ends in
 * settleOn, which selects with an animation and emits rowSelected; setRows and selectRow change
 * the selection without that signal.
 */
#include "widgets/zqwheelview.h"

#include "platform/ui/uifont.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QtMath>

namespace {
constexpr int kDragThreshold = 4;
constexpr int kSettleMs = 150;
} // namespace

ZQWheelView::ZQWheelView(QWidget* parent) : QWidget(parent)
{
    resize(width(), kHeight);
    m_animation.setDuration(kSettleMs);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setOffset(v.toReal()); });
}

void ZQWheelView::setRows(const QStringList& rows)
{
    m_animation.stop();
    m_rows = rows;
    // The selection keeps its number, not its text: row 5 of a list cut to three rows becomes row
    // 2.
    m_selected = clampRow(m_selected);
    m_offset = m_selected;
    update();
}

int ZQWheelView::clampRow(int row) const
{
    return m_rows.isEmpty() ? 0 : qBound(0, row, int(m_rows.size()) - 1);
}

void ZQWheelView::selectRow(int row, bool animated)
{
    m_selected = clampRow(row);
    if (animated) {
        // A running animation would go on writing m_offset, so it is stopped in both branches
        // before a new position is set.
        m_animation.stop();
        m_animation.setStartValue(m_offset);
        m_animation.setEndValue(qreal(m_selected));
        m_animation.start();
    } else {
        m_animation.stop();
        setOffset(m_selected);
    }
}

// Rows outside firstEnabled to lastEnabled are drawn grey; a negative lastEnabled draws all of
// them as enabled. clampRow does not look at this range.
void ZQWheelView::setDisabledRows(int firstEnabled, int lastEnabled)
{
    m_firstEnabled = firstEnabled;
    m_lastEnabled = lastEnabled;
    update();
}

QPoint ZQWheelView::rowCenter(int row) const
{
    return {width() / 2, int(height() / 2.0 + (row - m_offset) * kRowHeight)};
}

void ZQWheelView::setOffset(qreal offset)
{
    m_offset = offset;
    update();
}

// The signal goes out at once with the final row, while the wheel is still rolling towards it.
void ZQWheelView::settleOn(int row)
{
    selectRow(row, true);
    Q_EMIT rowSelected(m_selected);
}

void ZQWheelView::mousePressEvent(QMouseEvent* e)
{
    // Pressing catches a rolling wheel where it is, and a drag goes on from that position.
    m_animation.stop();
    m_pressed = true;
    m_dragged = false;
    m_pressY = e->position().y();
    m_pressOffset = m_offset;
}

void ZQWheelView::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_pressed)
        return;
    const qreal dy = e->position().y() - m_pressY;
    // Once set, this stays set until the next press, so a drag that returns to its start is not
    // taken for a tap.
    if (qAbs(dy) >= kDragThreshold)
        m_dragged = true;
    if (m_dragged) {
        const qreal last = qMax(0, int(m_rows.size()) - 1);
        // The wheel can be pulled half a row past either end. With a last row of 4, an offset of
        // 4.5 may round to 5, which clampRow brings back to 4 on release.
        setOffset(qBound(-0.5, m_pressOffset - dy / kRowHeight, last + 0.5));
    }
}

void ZQWheelView::mouseReleaseEvent(QMouseEvent* e)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    if (m_dragged) {
        settleOn(clampRow(qRound(m_offset)));
        return;
    }
    // A tap picks the row under it: at offset 3, a tap 1.2 rows below the centre gives 4.2, so row
    // 4.
    const qreal fromCentre = (e->position().y() - height() / 2.0) / kRowHeight;
    settleOn(clampRow(qRound(m_offset + fromCentre)));
}

void ZQWheelView::wheelEvent(QWheelEvent* e)
{
    const int steps = e->angleDelta().y() / 120;
    if (steps != 0)
        settleOn(clampRow(m_selected - steps));
    e->accept();
}

void ZQWheelView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    p.setFont(UIFont::boldSystemFontOfSize(20));
    const qreal centre = height() / 2.0;
    for (int row = 0; row < m_rows.size(); ++row) {
        // Row 3 at offset 2.5 lies half a row below the centre.
        const qreal y = centre + (row - m_offset) * kRowHeight;
        if (y < -kRowHeight || y > height() + kRowHeight)
            continue;
        const bool enabled = m_lastEnabled < 0 || (row >= m_firstEnabled && row <= m_lastEnabled);
        p.setPen(enabled ? Qt::black : QColor(170, 170, 170));
        p.drawText(QRectF(8, y - kRowHeight / 2.0, width() - 16, kRowHeight), Qt::AlignCenter, m_rows.at(row));
    }
    // The cylinder: rows fade towards the top and bottom edges.
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0, QColor(40, 40, 50, 200));
    shade.setColorAt(0.3, QColor(255, 255, 255, 0));
    shade.setColorAt(0.7, QColor(255, 255, 255, 0));
    shade.setColorAt(1, QColor(40, 40, 50, 200));
    // Painted after the rows so that it darkens their text as well.
    p.fillRect(rect(), shade);
    // The selection bar.
    const QRectF bar(0, centre - kRowHeight / 2.0, width(), kRowHeight);
    p.fillRect(bar, QColor(150, 170, 220, 70));
    p.setPen(QColor(120, 130, 160, 200));
    p.drawLine(bar.topLeft(), bar.topRight());
    p.drawLine(bar.bottomLeft(), bar.bottomRight());
    p.setPen(QColor(90, 90, 90));
    p.drawLine(QPointF(0.5, 0), QPointF(0.5, height()));
    p.drawLine(QPointF(width() - 0.5, 0), QPointF(width() - 0.5, height()));
}
