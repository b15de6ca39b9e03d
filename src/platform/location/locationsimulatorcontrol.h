#pragma once

#include "platform/simulator/simulatorcontrol.h"

class QCheckBox;
class QDoubleSpinBox;
class QPushButton;

// The simulator's position: latitude and longitude the simulated source
// reports, and the switches for location services off, permission refused
// and no fix. It follows changes made elsewhere (automation).
class LocationSimulatorControl final : public SimulatorControl
{
    Q_OBJECT
public:
    explicit LocationSimulatorControl(QWidget* parent = nullptr);

private:
    void showState();

    QDoubleSpinBox* m_pLatitudeField;
    QDoubleSpinBox* m_pLongitudeField;
    QPushButton* m_pApplyButton;
    QCheckBox* m_pServicesOffBox;
    QCheckBox* m_pRefusedBox;
    QCheckBox* m_pNoFixBox;
};
