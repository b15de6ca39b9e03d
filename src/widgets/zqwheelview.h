#pragma once

#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

// One column of a picker wheel: texts in rows that the user drags or taps
// into the selection bar in the middle. rowSelected reports the user's
// choice at once; the wheel then settles on it.
class ZQWheelView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 40;
    static constexpr int kHeight = 216;

    explicit ZQWheelView(QWidget* parent = nullptr);

    void setRows(const QStringList& rows);
    QStringList rows() const { return m_rows; }
    int selectedRow() const { return m_selected; }
    // Moves the wheel without reporting it.
    void selectRow(int row, bool animated = false);
    // Rows whose text is drawn grey (outside a date range, say).
    void setDisabledRows(int firstEnabled, int lastEnabled);

    // Centre of a row in the wheel's coordinates, where a tap selects it.
    QPoint rowCenter(int row) const;

Q_SIGNALS:
    void rowSelected(int row);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;

private:
    void settleOn(int row);
    void setOffset(qreal offset);
    int clampRow(int row) const;

    QStringList m_rows;
    int m_selected = 0;
    qreal m_offset = 0;   // in rows, the row under the selection bar
    int m_firstEnabled = 0;
    int m_lastEnabled = -1;   // -1: all enabled
    QVariantAnimation m_animation;
    bool m_pressed = false;
    bool m_dragged = false;
    qreal m_pressY = 0;
    qreal m_pressOffset = 0;
};
