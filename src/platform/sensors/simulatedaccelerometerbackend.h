#pragma once

#include "accelerometerbackend.h"

#include <QTimer>

// A phone lying still on a desk: one resting sample (with a little sensor
// noise) every interval while started.
class SimulatedAccelerometerBackend final : public AccelerometerBackend
{
    Q_OBJECT
public:
    explicit SimulatedAccelerometerBackend(QObject* parent = nullptr);

    void start() override;
    void stop() override;
    bool isActive() const override;
    void setIntervalMs(int ms) override;
    QString name() const override;
    void holdAt(const AccelerationSample& sample) override;

    AccelerationSample restingSample() const { return m_rest; }

private:
    QTimer m_timer;
    AccelerationSample m_rest{0.0, 0.0, -1.0};
};
