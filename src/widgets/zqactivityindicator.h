#pragma once

#include <QTimer>
#include <QWidget>

// A white spinner of twelve spokes, 20 by 20 points, turning while animating.
class ZQActivityIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit ZQActivityIndicator(QWidget* parent = nullptr);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QTimer m_timer;
    int m_step = 0;
};
