/*
 * Offers the three network types in a combo box and hands the user's choice to NetworkStatusProbe.
 * The probe's change signal leads back to showState, so the box also follows changes made
 * elsewhere.
 */
#include "networksimulatorcontrol.h"

#include "networkstatusprobe.h"

#include <QComboBox>
#include <QGroupBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

NetworkSimulatorControl::NetworkSimulatorControl(QWidget* parent)
    : SimulatorControl(u"networkControl"_s, u"网络"_s, u"networkGroup"_s, parent)
{
    QGroupBox* box = group();
    auto* layout = new QVBoxLayout(box);

    m_pNetworkBox = new QComboBox(box);
    m_pNetworkBox->setObjectName(u"m_pNetworkBox"_s);
    // The type travels as item data, so neither the texts nor the order of the items matter to the
    // lookup.
    m_pNetworkBox->addItem(u"无网络"_s, int(NetworkStatusProbe::NoNetwork));
    m_pNetworkBox->addItem(u"Wi-Fi"_s, int(NetworkStatusProbe::WiFi));
    m_pNetworkBox->addItem(u"移动网络"_s, int(NetworkStatusProbe::Mobile));
    layout->addWidget(m_pNetworkBox);

    // Qt emits activated only for a choice by the user, so setCurrentIndex in showState does not
    // set a simulated type.
    connect(m_pNetworkBox, &QComboBox::activated, this, [this](int index) {
        NetworkStatusProbe::shared().setSimulatedType(
            NetworkStatusProbe::Type(m_pNetworkBox->itemData(index).toInt()));
    });
    connect(&NetworkStatusProbe::shared(), &NetworkStatusProbe::networkTypeChanged, this,
            &NetworkSimulatorControl::showState);
    showState();
}

void NetworkSimulatorControl::showState()
{
    const QSignalBlocker blocker(m_pNetworkBox);
    m_pNetworkBox->setCurrentIndex(m_pNetworkBox->findData(int(NetworkStatusProbe::shared().networkType())));
}
