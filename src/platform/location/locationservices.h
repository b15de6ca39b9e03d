#pragma once

#include <QGeoCoordinate>
#include <QObject>
#include <memory>
#include <optional>

class QGeoPositionInfoSource;

// The phone's location services as the app sees them: whether they are
// switched on for the whole phone, whether this app may use them, and which
// position source serves it. On the desktop a simulated source serves, and
// the switches and the position are set by the simulator, the command line
// and automation.
class LocationServices final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocationServices)
public:
    enum class Authorization { NotDetermined, Authorized, Denied };
    Q_ENUM(Authorization)

    static LocationServices& shared();

    // Where the simulated phone is at start (the sandbox pairs phones by it).
    static QGeoCoordinate defaultCoordinate();
    // "LAT,LON" in degrees, as --location and the simulator take it.
    static std::optional<QGeoCoordinate> parseCoordinate(const QString& text);

    // A new position source for the engine: the platform source named by
    // TUMOPAY_POSITION_SOURCE if one is given and loads, else the simulator's.
    std::unique_ptr<QGeoPositionInfoSource> createPositionSource();

    bool locationServicesEnabled() const { return m_servicesEnabled; }
    Authorization authorizationStatus() const;

    // The platform asks the user on the first use; the simulated user answers
    // by the "permission refused" switch, reported on the next event loop turn.
    void requestAuthorization();

    // Simulator switches.
    void setLocationServicesEnabled(bool enabled);
    void setPermissionRefused(bool refused);
    bool permissionRefused() const { return m_permissionRefused; }
    void setNoFix(bool noFix);
    bool noFix() const { return m_noFix; }
    void setSimulatedCoordinate(const QGeoCoordinate& coordinate);
    QGeoCoordinate simulatedCoordinate() const { return m_coordinate; }

    // Tests: services on, nothing asked yet, the default position.
    void resetForTests();

Q_SIGNALS:
    // The app's permission changed (also when services are switched off).
    void authorizationChanged(LocationServices::Authorization status);
    // A switch or the simulated position changed.
    void simulationChanged();

private:
    LocationServices() = default;
    void reportAuthorizationIfChanged();

    bool m_servicesEnabled = true;
    bool m_permissionRefused = false;
    bool m_noFix = false;
    bool m_asked = false;
    Authorization m_reported = Authorization::NotDetermined;
    QGeoCoordinate m_coordinate = defaultCoordinate();
};
