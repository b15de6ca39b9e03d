#pragma once

#include "core/shake/accelerationsample.h"

#include <QObject>

// Where live accelerometer samples come from: the phone's sensor, or the
// desktop's resting phone. Samples are in g and arrive on the main thread.
class AccelerometerBackend : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual void setIntervalMs(int ms) = 0;
    // A short name for logs and the simulator ("sensor", "simulated").
    virtual QString name() const = 0;
    // A recorded trace ended with this sample; a simulated phone stays there.
    virtual void holdAt(const AccelerationSample& sample) {}

Q_SIGNALS:
    void sampleReady(const AccelerationSample& sample);
};
