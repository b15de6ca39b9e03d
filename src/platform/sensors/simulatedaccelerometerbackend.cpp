/*
 * Emits a resting sample with fresh noise on each tick of a timer. The rest position starts as
 * face up and moves to whatever holdAt() was last given.
 */
#include "simulatedaccelerometerbackend.h"

#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace {
// Well below the rest threshold, so a still phone reads as resting.
constexpr double kNoise = 0.01;

double noise()
{
    // Maps the generator's 0 to 1 onto -0.01 to 0.01 g: 0.75 gives 0.005.
    return (QRandomGenerator::global()->generateDouble() * 2.0 - 1.0) * kNoise;
}
} // namespace

SimulatedAccelerometerBackend::SimulatedAccelerometerBackend(QObject* parent)
    : AccelerometerBackend(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(67);
    connect(&m_timer, &QTimer::timeout, this, [this]() {
        Q_EMIT sampleReady({m_rest.x + noise(), m_rest.y + noise(), m_rest.z + noise()});
    });
}

void SimulatedAccelerometerBackend::start()
{
    // Starting a running QTimer would begin its interval anew, so repeated calls would delay the
    // next sample.
    if (!m_timer.isActive())
        m_timer.start();
}

void SimulatedAccelerometerBackend::stop()
{
    m_timer.stop();
}

bool SimulatedAccelerometerBackend::isActive() const
{
    return m_timer.isActive();
}

void SimulatedAccelerometerBackend::setIntervalMs(int ms)
{
    m_timer.setInterval(ms);
}

QString SimulatedAccelerometerBackend::name() const
{
    return u"simulated"_s;
}

void SimulatedAccelerometerBackend::holdAt(const AccelerationSample& sample)
{
    m_rest = sample;
}
