/*
 * Wraps a titled group box in a margin-free layout and sets both object names, so a subclass only
 * has to put its own layout on group().
 */
#include "platform/simulator/simulatorcontrol.h"

#include <QGroupBox>
#include <QVBoxLayout>

SimulatorControl::SimulatorControl(const QString& name, const QString& title, const QString& groupName,
                                   QWidget* parent)
    : QWidget(parent), m_pGroup(new QGroupBox(title, this))
{
    setObjectName(name);
    m_pGroup->setObjectName(groupName);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_pGroup);
}
