#include "sensoraccelerometerbackend.h"

#include <QAccelerometer>
#include <QSensor>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

SensorAccelerometerBackend::SensorAccelerometerBackend(QObject* parent)
    : AccelerometerBackend(parent)
    , m_sensor(std::make_unique<QAccelerometer>())
{
    // Gravity is part of what the shake rules look at, as on the phone.
    m_sensor->setAccelerationMode(QAccelerometer::Combined);
    connect(m_sensor.get(), &QAccelerometer::readingChanged, this, [this]() {
        const QAccelerometerReading* r = m_sensor->reading();
        if (r)
            Q_EMIT sampleReady(toG(r->x(), r->y(), r->z()));
    });
}

SensorAccelerometerBackend::~SensorAccelerometerBackend() = default;

bool SensorAccelerometerBackend::isAvailable()
{
    const QList<QByteArray> ids = QSensor::sensorsForType(QAccelerometer::sensorType);
    return std::any_of(ids.begin(), ids.end(), [](const QByteArray& id) { return !id.startsWith("dummy"); });
}

AccelerationSample SensorAccelerometerBackend::toG(double x, double y, double z)
{
    // The platform reports the push against gravity (+9.8 on z face up);
    // the shake rules and the shipped traces use the opposite sign.
    return {-x / kStandardGravity, -y / kStandardGravity, -z / kStandardGravity};
}

void SensorAccelerometerBackend::start()
{
    m_sensor->start();
}

void SensorAccelerometerBackend::stop()
{
    m_sensor->stop();
}

bool SensorAccelerometerBackend::isActive() const
{
    return m_sensor->isActive();
}

void SensorAccelerometerBackend::setIntervalMs(int ms)
{
    m_sensor->setDataRate(std::max(1, int(std::lround(1000.0 / std::max(ms, 1)))));
}

QString SensorAccelerometerBackend::name() const
{
    return u"sensor"_s;
}
