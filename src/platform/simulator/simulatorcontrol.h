#pragma once

#include <QWidget>

class QGroupBox;

// One titled group of the simulator panel; the subclass fills group().
class SimulatorControl : public QWidget
{
    Q_OBJECT
public:
    // name and groupName are the object names of the control and its group.
    SimulatorControl(const QString& name, const QString& title, const QString& groupName, QWidget* parent);

protected:
    QGroupBox* group() const { return m_pGroup; }

private:
    QGroupBox* m_pGroup;
};
