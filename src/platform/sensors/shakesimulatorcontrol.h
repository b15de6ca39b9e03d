#pragma once

#include "platform/simulator/simulatorcontrol.h"

class QComboBox;
class QPushButton;

// The simulator's shake: a button that plays the chosen shipped trace
// through the accelerometer source.
class ShakeSimulatorControl final : public SimulatorControl
{
    Q_OBJECT
public:
    explicit ShakeSimulatorControl(QWidget* parent = nullptr);

    // The shipped traces the control offers: file name and label.
    static QList<std::pair<QString, QString>> shippedTraces();

private:
    QComboBox* m_pTraceBox;
    QPushButton* m_pShakeButton;
};
