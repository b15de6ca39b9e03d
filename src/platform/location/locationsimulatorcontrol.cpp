/*
 * Builds a small form over LocationServices and keeps no state of its own beyond the widgets. The
 * check boxes write to the services as soon as they are toggled, the coordinates only when the
 * button is pressed. Changes come back through simulationChanged to showState, which refills the
 * whole form, whoever made them.
 */
#include "locationsimulatorcontrol.h"

#include "locationservices.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

LocationSimulatorControl::LocationSimulatorControl(QWidget* parent)
    : SimulatorControl(u"locationControl"_s, u"位置"_s, u"locationGroup"_s, parent)
{
    QGroupBox* box = group();
    auto* form = new QFormLayout(box);

    // The limit serves both ends of the range. Six decimals resolve about 0.1 metre of latitude,
    // and one arrow step of 0.001 degrees is about 110 metres.
    auto makeField = [box](const QString& name, double limit) {
        auto* field = new QDoubleSpinBox(box);
        field->setObjectName(name);
        field->setDecimals(6);
        field->setRange(-limit, limit);
        field->setSingleStep(0.001);
        return field;
    };
    m_pLatitudeField = makeField(u"m_pLatitudeField"_s, 90.0);
    m_pLongitudeField = makeField(u"m_pLongitudeField"_s, 180.0);
    form->addRow(u"纬度"_s, m_pLatitudeField);
    form->addRow(u"经度"_s, m_pLongitudeField);

    m_pApplyButton = new QPushButton(u"设置位置"_s, box);
    m_pApplyButton->setObjectName(u"m_pApplyButton"_s);
    form->addRow(m_pApplyButton);

    m_pServicesOffBox = new QCheckBox(u"定位服务关闭"_s, box);
    m_pServicesOffBox->setObjectName(u"m_pServicesOffBox"_s);
    m_pRefusedBox = new QCheckBox(u"拒绝定位授权"_s, box);
    m_pRefusedBox->setObjectName(u"m_pRefusedBox"_s);
    m_pNoFixBox = new QCheckBox(u"无法定位"_s, box);
    m_pNoFixBox->setObjectName(u"m_pNoFixBox"_s);
    form->addRow(m_pServicesOffBox);
    form->addRow(m_pRefusedBox);
    form->addRow(m_pNoFixBox);

    LocationServices& services = LocationServices::shared();
    // Latitude and longitude are sent as one coordinate, so the source does not see a new latitude
    // paired with an old longitude.
    connect(m_pApplyButton, &QPushButton::clicked, this, [this]() {
        LocationServices::shared().setSimulatedCoordinate(
            QGeoCoordinate(m_pLatitudeField->value(), m_pLongitudeField->value()));
    });
    // The box means "off" while the service stores "enabled", hence the negation here and again in
    // showState.
    connect(m_pServicesOffBox, &QCheckBox::toggled, this,
            [](bool off) { LocationServices::shared().setLocationServicesEnabled(!off); });
    connect(m_pRefusedBox, &QCheckBox::toggled, this,
            [](bool refused) { LocationServices::shared().setPermissionRefused(refused); });
    connect(m_pNoFixBox, &QCheckBox::toggled, this, [](bool noFix) { LocationServices::shared().setNoFix(noFix); });
    connect(&services, &LocationServices::simulationChanged, this, &LocationSimulatorControl::showState);
    // The signal comes only on a change, so the first filling has to be done by hand.
    showState();
}

void LocationSimulatorControl::showState()
{
    const LocationServices& services = LocationServices::shared();
    // Without the blockers setChecked would emit toggled and write back into LocationServices
    // during the refresh. The coordinate fields need none, as nothing is connected to their
    // signals.
    const QSignalBlocker b1(m_pServicesOffBox);
    const QSignalBlocker b2(m_pRefusedBox);
    const QSignalBlocker b3(m_pNoFixBox);
    m_pLatitudeField->setValue(services.simulatedCoordinate().latitude());
    m_pLongitudeField->setValue(services.simulatedCoordinate().longitude());
    m_pServicesOffBox->setChecked(!services.locationServicesEnabled());
    m_pRefusedBox->setChecked(services.permissionRefused());
    m_pNoFixBox->setChecked(services.noFix());
}
