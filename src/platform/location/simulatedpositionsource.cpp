/*
 * Produces fixes or errors from two timers, a repeating one for continuous updates and a
 * single-shot one for requestUpdate, both ending in tick. Each tick reads the switches of
 * LocationServices afresh, so a change takes effect at the next tick without any connection. An
 * error does not stop the repeating timer; that is left to whoever started the updates.
 */
#include "simulatedpositionsource.h"

#include "locationservices.h"

#include <QDateTime>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace {
double jitter()
{
    // Maps a random number from 0 up to 1 onto -1 to 1: 0.75 becomes 0.5 and yields 0.0001
    // degrees. Two fixes around one position thus differ by at most about 0.0004 per coordinate,
    // within the engine's 0.001.
    return (QRandomGenerator::global()->generateDouble() * 2.0 - 1.0) * SimulatedPositionSource::kJitterDegrees;
}
} // namespace

SimulatedPositionSource::SimulatedPositionSource(QObject* parent)
    : QGeoPositionInfoSource(parent)
{
    QGeoPositionInfoSource::setUpdateInterval(kDefaultIntervalMs);
    m_timer.setInterval(kDefaultIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &SimulatedPositionSource::tick);
    m_singleTimer.setSingleShot(true);
    connect(&m_singleTimer, &QTimer::timeout, this, &SimulatedPositionSource::tick);
}

SimulatedPositionSource::~SimulatedPositionSource() = default;

void SimulatedPositionSource::setUpdateInterval(int msec)
{
    // 0 asks for the source's own pace.
    const int interval = msec <= 0 ? kDefaultIntervalMs : std::max(msec, minimumUpdateInterval());
    // The base class keeps the value for updateInterval(), the timer needs its own copy. A request
    // for 5 ms becomes 10, and 0 or less becomes 1000.
    QGeoPositionInfoSource::setUpdateInterval(interval);
    m_timer.setInterval(interval);
}

QGeoPositionInfo SimulatedPositionSource::lastKnownPosition(bool) const
{
    return m_last;
}

QGeoPositionInfoSource::PositioningMethods SimulatedPositionSource::supportedPositioningMethods() const
{
    return AllPositioningMethods;
}

int SimulatedPositionSource::minimumUpdateInterval() const
{
    return 10;
}

QGeoPositionInfoSource::Error SimulatedPositionSource::error() const
{
    return m_error;
}

void SimulatedPositionSource::startUpdates()
{
    LocationServices::shared().requestAuthorization();
    m_error = NoError;
    // A second start leaves the running interval alone. The first fix comes one full interval
    // after the start.
    if (!m_timer.isActive())
        m_timer.start();
}

void SimulatedPositionSource::stopUpdates()
{
    m_timer.stop();
}

void SimulatedPositionSource::requestUpdate(int timeout)
{
    LocationServices::shared().requestAuthorization();
    m_error = NoError;
    // Waits for the shorter of interval and timeout: with 1000 ms and a timeout of 300 it fires
    // after 300, with a timeout of 0 after 1000.
    m_singleTimer.start(std::min(m_timer.interval(), timeout > 0 ? timeout : m_timer.interval()));
}

bool SimulatedPositionSource::refused() const
{
    const LocationServices& services = LocationServices::shared();
    return !services.locationServicesEnabled() || services.permissionRefused();
}

void SimulatedPositionSource::fail(Error error)
{
    m_error = error;
    Q_EMIT errorOccurred(error);
}

void SimulatedPositionSource::tick()
{
    // Checked before noFix, so with both switches set the error is AccessError.
    if (refused()) {
        fail(AccessError);
        return;
    }
    if (LocationServices::shared().noFix()) {
        // A phone that finds no satellites gives up after a while.
        fail(UpdateTimeoutError);
        return;
    }
    m_last = makeFix();
    Q_EMIT positionUpdated(m_last);
}

QGeoPositionInfo SimulatedPositionSource::makeFix() const
{
    const QGeoCoordinate centre = LocationServices::shared().simulatedCoordinate();
    // Latitude stops at the poles, while longitude wraps around: 179.9999 plus 0.0002 gives
    // 180.0001, which becomes -179.9999.
    QGeoCoordinate c(std::clamp(centre.latitude() + jitter(), -90.0, 90.0), centre.longitude() + jitter());
    if (c.longitude() > 180.0)
        c.setLongitude(c.longitude() - 360.0);
    else if (c.longitude() < -180.0)
        c.setLongitude(c.longitude() + 360.0);
    QGeoPositionInfo info(c, QDateTime::currentDateTimeUtc());
    info.setAttribute(QGeoPositionInfo::HorizontalAccuracy, 5.0);
    return info;
}
