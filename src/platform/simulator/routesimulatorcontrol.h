#pragma once

#include "platform/simulator/simulatorcontrol.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

// The simulator's route: walk from the current position in a direction at
// a speed, or replay an NMEA or CSV file; shows what the route player does.
class RouteSimulatorControl final : public SimulatorControl
{
    Q_OBJECT
public:
    explicit RouteSimulatorControl(QWidget* parent = nullptr);

private:
    void showState();
    void chooseFile();

    QComboBox* m_pDirectionBox;
    QDoubleSpinBox* m_pSpeedField;
    QPushButton* m_pWalkButton;
    QPushButton* m_pReplayButton;
    QPushButton* m_pStopButton;
    QLabel* m_pStateLabel;
};
