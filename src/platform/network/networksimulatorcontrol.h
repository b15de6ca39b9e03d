#pragma once

#include "platform/simulator/simulatorcontrol.h"

class QComboBox;

// The simulator's network: offline, Wi-Fi or mobile, as the network-status
// probe reports it; follows changes made elsewhere (automation).
class NetworkSimulatorControl final : public SimulatorControl
{
    Q_OBJECT
public:
    explicit NetworkSimulatorControl(QWidget* parent = nullptr);

private:
    void showState();

    QComboBox* m_pNetworkBox;
};
