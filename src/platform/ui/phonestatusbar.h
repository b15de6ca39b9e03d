#pragma once

#include <QWidget>

class QTimer;

// The 20-point bar at the top of the phone screen: signal, clock, battery.
class PhoneStatusBar : public QWidget
{
    Q_OBJECT
public:
    explicit PhoneStatusBar(QWidget* parent = nullptr);

    QString timeText() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QTimer* m_clock;
};
