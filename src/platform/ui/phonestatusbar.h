#pragma once

#include "platform/network/networkstatusprobe.h"

#include <QWidget>

class QTimer;

// The 20-point bar at the top of the phone screen: signal and network
// (Wi-Fi fan, "4G", or "无服务" and empty dots when offline, following the
// network-status probe and so the simulator's setting), clock, battery.
class PhoneStatusBar : public QWidget
{
    Q_OBJECT
public:
    explicit PhoneStatusBar(QWidget* parent = nullptr);

    QString timeText() const;
    NetworkStatusProbe::Type network() const { return m_network; }
    // What the bar shows for the network: "Wi-Fi", "4G" or "无服务".
    QString networkText() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void showNetwork(NetworkStatusProbe::Type type);
    void paintWiFi(QPainter& p, const QPointF& bottom) const;

    QTimer* m_clock;
    NetworkStatusProbe::Type m_network;
};
