#pragma once

#include "locationservices.h"

#include <QGeoCoordinate>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

// The process's one source of the phone's position for pairing: a start
// begins a search that ends with exactly one announcement, the notification
// "TumoApp_Notice_Location_Success" (object: the QGeoCoordinate) once two
// consecutive fixes agree, or "TumoApp_Notice_Location_Fail".
class LocationEngine final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocationEngine)
public:
    // Two fixes agree when they differ by less than this in both coordinates.
    static constexpr double kSteadyDegrees = 0.001;

    static LocationEngine& sharedLocationEngine();

    // Begins one search for a position.
    void startLocationEngine();

    QGeoPositionInfoSource* locationManager() const { return m_locationManager.get(); }
    // The last accepted position; invalid before the first success.
    QGeoCoordinate curLocation() const { return m_curLocation; }
    bool locationFlag() const { return mLocationFlag; }

    // Shows the alert that location services are off; installed by the UI
    // layer (the engine sits below the widgets).
    using AlertPresenter = std::function<void(const QString& message)>;
    void setAlertPresenter(AlertPresenter presenter);
    bool hasAlertPresenter() const { return bool(m_alertPresenter); }

    // Replaces the location service client; the engine owns it.
    void setLocationManager(std::unique_ptr<QGeoPositionInfoSource> source);

    // Tests: a freshly created engine (new source, no fix seen, flag clear).
    void resetForTests();

private:
    LocationEngine();
    ~LocationEngine() override;

    void locationManagerDidUpdateLocation(const QGeoPositionInfo& info);
    void locationManagerDidFail(QGeoPositionInfoSource::Error error);
    void locationManagerDidChangeAuthorization(LocationServices::Authorization status);

    std::unique_ptr<QGeoPositionInfoSource> m_locationManager;
    QGeoCoordinate m_curLocation;
    std::optional<QGeoCoordinate> m_previousFix;
    bool mLocationFlag = false;
    AlertPresenter m_alertPresenter;
};
