/*
 * Holds the switches and the position that the simulated source reads, and derives the app's
 * authorization from three of the flags instead of storing it. A setter that changes nothing
 * returns early; otherwise it stores the value first, then reports a changed authorization where
 * the switch can affect it, and last emits simulationChanged. Listeners are called directly from
 * the setters, so they already see the new state.
 */
#include "locationservices.h"

#include "simulatedpositionsource.h"

#include <QDebug>
#include <QGeoPositionInfoSource>
#include <QStringList>
#include <QTimer>

using namespace Qt::StringLiterals;

LocationServices& LocationServices::shared()
{
    static LocationServices* services = new LocationServices();
    return *services;
}

QGeoCoordinate LocationServices::defaultCoordinate()
{
    return QGeoCoordinate(39.908722, 116.397499);
}

std::optional<QGeoCoordinate> LocationServices::parseCoordinate(const QString& text)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != 2)
        return std::nullopt;
    bool latOk = false;
    bool lonOk = false;
    const double lat = parts.at(0).trimmed().toDouble(&latOk);
    const double lon = parts.at(1).trimmed().toDouble(&lonOk);
    if (!latOk || !lonOk)
        return std::nullopt;
    const QGeoCoordinate c(lat, lon);
    // Numbers outside the globe are refused here, such as "91,0".
    if (!c.isValid())
        return std::nullopt;
    return c;
}

std::unique_ptr<QGeoPositionInfoSource> LocationServices::createPositionSource()
{
    const QString name = qEnvironmentVariable("TUMOPAY_POSITION_SOURCE");
    if (!name.isEmpty() && name != u"simulated"_s) {
        // Created without a parent, so the unique_ptr is the sole owner. A null result falls
        // through to the simulated source.
        if (QGeoPositionInfoSource* source = QGeoPositionInfoSource::createSource(name, nullptr))
            return std::unique_ptr<QGeoPositionInfoSource>(source);
        qWarning().noquote() << u"Location: position source"_s << name << u"not available; using the simulated one"_s;
    }
    return std::make_unique<SimulatedPositionSource>();
}

LocationServices::Authorization LocationServices::authorizationStatus() const
{
    // Comes before the question of asking: with services off the status is Denied even if the app
    // has never asked.
    if (!m_servicesEnabled)
        return Authorization::Denied;
    if (!m_asked)
        return Authorization::NotDetermined;
    return m_permissionRefused ? Authorization::Denied : Authorization::Authorized;
}

void LocationServices::requestAuthorization()
{
    if (m_asked)
        return;
    // Set at once, so authorizationStatus() gives the answer before the signal arrives. If a
    // switch reports it earlier, the timer finds nothing new and stays silent.
    m_asked = true;
    // The answer comes later, as the platform's question would.
    QTimer::singleShot(0, this, &LocationServices::reportAuthorizationIfChanged);
}

void LocationServices::setLocationServicesEnabled(bool enabled)
{
    if (m_servicesEnabled == enabled)
        return;
    m_servicesEnabled = enabled;
    reportAuthorizationIfChanged();
    Q_EMIT simulationChanged();
}

void LocationServices::setPermissionRefused(bool refused)
{
    if (m_permissionRefused == refused)
        return;
    m_permissionRefused = refused;
    // Before the app has asked, this reports nothing, as the status stays NotDetermined.
    reportAuthorizationIfChanged();
    Q_EMIT simulationChanged();
}

void LocationServices::setNoFix(bool noFix)
{
    if (m_noFix == noFix)
        return;
    m_noFix = noFix;
    Q_EMIT simulationChanged();
}

void LocationServices::setSimulatedCoordinate(const QGeoCoordinate& coordinate)
{
    if (!coordinate.isValid() || coordinate == m_coordinate)
        return;
    m_coordinate = coordinate;
    Q_EMIT simulationChanged();
}

void LocationServices::resetForTests()
{
    // The fields are set directly and no signal goes out.
    m_servicesEnabled = true;
    m_permissionRefused = false;
    m_noFix = false;
    m_asked = false;
    m_reported = Authorization::NotDetermined;
    m_coordinate = defaultCoordinate();
}

void LocationServices::reportAuthorizationIfChanged()
{
    const Authorization now = authorizationStatus();
    if (now == m_reported)
        return;
    // Updated before the signal, so a slot that triggers another check compares with the new
    // status.
    m_reported = now;
    Q_EMIT authorizationChanged(now);
}
