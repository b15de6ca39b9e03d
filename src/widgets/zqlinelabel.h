#pragma once

#include <QColor>
#include <QLabel>

// A label of several rows broken the way calculateRowWithFontAndWidth
// counts them and drawn a fixed pitch apart, each row in a band at the top
// of its pitch, so that a control laid over the text by that count lands on
// its row and character.
class ZQLineLabel : public QLabel
{
    Q_OBJECT
public:
    static constexpr int kDefaultRowPitch = 24;
    static constexpr int kRowHeight = 20;

    explicit ZQLineLabel(QWidget* parent = nullptr);

    void setRowPitch(int points);
    int rowPitch() const { return m_rowPitch; }
    void setTextColor(const QColor& color);
    QColor textColor() const { return m_textColor; }
    // Rows the text needs at the label's width, and at most the label shows.
    int rowCount() const;
    int maximumRows() const { return m_maximumRows; }
    void setMaximumRows(int rows);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_rowPitch = kDefaultRowPitch;
    int m_maximumRows = 3;
    QColor m_textColor = Qt::black;
};
