#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// A spinner of twelve spokes (white unless told otherwise), 20 by 20 points,
// turning while animating.
class ZQActivityIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit ZQActivityIndicator(QWidget* parent = nullptr);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_timer.isActive(); }
    // The spokes' colour; light rows want dark spokes.
    void setColor(const QColor& color);
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QTimer m_timer;
    int m_step = 0;
    QColor m_color = Qt::white;
};
