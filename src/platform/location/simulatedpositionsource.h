#pragma once

#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QTimer>

// The desktop's position source: while updates run it reports the
// simulator's position once an interval (a second by default), each fix
// moved by a small random jitter well below what a steady fix may differ by.
// The simulator's switches make it fail as a phone would: access refused
// while services are off or the permission is refused, and no fix at all.
class SimulatedPositionSource final : public QGeoPositionInfoSource
{
    Q_OBJECT
public:
    // Largest jitter of one coordinate, in degrees.
    static constexpr double kJitterDegrees = 0.0002;
    static constexpr int kDefaultIntervalMs = 1000;

    explicit SimulatedPositionSource(QObject* parent = nullptr);
    ~SimulatedPositionSource() override;

    void setUpdateInterval(int msec) override;
    QGeoPositionInfo lastKnownPosition(bool fromSatellitePositioningMethodsOnly = false) const override;
    PositioningMethods supportedPositioningMethods() const override;
    int minimumUpdateInterval() const override;
    Error error() const override;

    bool isRunning() const { return m_timer.isActive(); }

public Q_SLOTS:
    void startUpdates() override;
    void stopUpdates() override;
    void requestUpdate(int timeout = 0) override;

private:
    void tick();
    QGeoPositionInfo makeFix() const;
    bool refused() const;
    void fail(Error error);

    QTimer m_timer;
    QTimer m_singleTimer;
    Error m_error = NoError;
    QGeoPositionInfo m_last;
};
