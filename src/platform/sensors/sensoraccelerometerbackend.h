#pragma once

#include "accelerometerbackend.h"

#include <memory>

class QAccelerometer;

// Samples of the platform's accelerometer, converted from m/s^2 to g with the
// sign of a phone lying face up reading z = -1.
class SensorAccelerometerBackend final : public AccelerometerBackend
{
    Q_OBJECT
public:
    static constexpr double kStandardGravity = 9.80665;

    explicit SensorAccelerometerBackend(QObject* parent = nullptr);
    ~SensorAccelerometerBackend() override;

    // Whether a real (not the dummy) sensor backend is present.
    static bool isAvailable();
    // The conversion of one reading, in m/s^2, to g.
    static AccelerationSample toG(double x, double y, double z);

    void start() override;
    void stop() override;
    bool isActive() const override;
    void setIntervalMs(int ms) override;
    QString name() const override;

private:
    std::unique_ptr<QAccelerometer> m_sensor;
};
