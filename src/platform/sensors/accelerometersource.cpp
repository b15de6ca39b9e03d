/*
 * Passes accelerometer samples from one of two origins, a live backend or a recorded trace on a
 * timer, to a single registered handler. The backend runs while a receiver is set, and its samples
 * are dropped while a trace plays. Both origins share one interval and one delivery path, so the
 * handler cannot tell them apart. A trace ends through stopTrace(), which announces it with
 * traceFinished.
 */
#include "accelerometersource.h"

#include "sensoraccelerometerbackend.h"
#include "simulatedaccelerometerbackend.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
std::unique_ptr<AccelerometerBackend> makeBackend()
{
    // TUMOPAY_ACCELEROMETER=simulated keeps a real sensor out (tests, demos).
    const QString wanted = qEnvironmentVariable("TUMOPAY_ACCELEROMETER");
    if (wanted != u"simulated"_s && SensorAccelerometerBackend::isAvailable())
        return std::make_unique<SensorAccelerometerBackend>();
    return std::make_unique<SimulatedAccelerometerBackend>();
}
} // namespace

AccelerometerSource& AccelerometerSource::sharedAccelerometer()
{
    // Allocated once and not deleted, so no destructor runs during static destruction, when the
    // application object may be gone.
    static AccelerometerSource* source = new AccelerometerSource();
    return *source;
}

AccelerometerSource::AccelerometerSource()
    : m_backend(makeBackend())
{
    m_backend->setIntervalMs(m_intervalMs);
    connect(m_backend.get(), &AccelerometerBackend::sampleReady, this, [this](const AccelerationSample& s) {
        if (!isPlayingTrace())
            deliver(s);
    });
    m_traceTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_traceTimer, &QTimer::timeout, this, &AccelerometerSource::playNextTraceSample);
}

AccelerometerSource::~AccelerometerSource() = default;

void AccelerometerSource::setReceiver(QObject* receiver, Handler handler)
{
    m_receiver = receiver;
    m_handler = receiver ? std::move(handler) : Handler{};
    updateBackendRunning();
}

void AccelerometerSource::releaseReceiver(const QObject* receiver)
{
    // Only the current receiver can release; a former one that releases late does not cut off its
    // successor.
    if (m_receiver && m_receiver.data() == receiver)
        setReceiver(nullptr, {});
}

void AccelerometerSource::setUpdateInterval(double seconds)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative values;
    // the previous interval then stays.
    if (!(seconds > 0.0) || !std::isfinite(seconds))
        return;
    // 0.067 s gives 67 ms; 0.0002 s rounds to 0 and is raised to 1 ms.
    m_intervalMs = std::max(1, int(std::lround(seconds * 1000.0)));
    m_backend->setIntervalMs(m_intervalMs);
    m_traceTimer.setInterval(m_intervalMs);
}

bool AccelerometerSource::playTrace(const ShakeTrace& trace)
{
    if (trace.samples().empty())
        return false;
    // Whoever waited for the trace that plays hears that it is over.
    stopTrace();
    m_trace = trace.samples();
    m_traceIndex = 0;
    m_traceTimer.start(m_intervalMs);
    return true;
}

bool AccelerometerSource::playTraceFile(const QString& path, QString* error)
{
    const auto trace = ShakeTrace::load(path, error);
    if (!trace)
        return false;
    if (!playTrace(*trace)) {
        if (error)
            *error = u"%1: the trace has no samples"_s.arg(path);
        return false;
    }
    return true;
}

QString AccelerometerSource::shippedTracePath(const QString& fileName)
{
    // Installed beside the program, else the source tree's copy.
    const QStringList candidates = {
        QCoreApplication::applicationDirPath() + u"/traces/"_s + fileName,
        QStringLiteral(TUMOPAY_SOURCE_DIR "/resources/traces/") + fileName,
    };
    for (const QString& c : candidates) {
        if (QFileInfo::exists(c))
            return c;
    }
    // With neither copy present the source tree's path is returned anyway, and the failure shows
    // when the file is loaded.
    return candidates.last();
}

QString AccelerometerSource::defaultTracePath()
{
    return shippedTracePath(u"vigorous.csv"_s);
}

bool AccelerometerSource::playDefaultTrace(QString* error)
{
    return playTraceFile(defaultTracePath(), error);
}

void AccelerometerSource::stopTrace()
{
    // Without a running trace there is no signal, so a call made when idle does not announce an
    // end.
    if (!m_traceTimer.isActive())
        return;
    // Stopped before the signal goes out, so isPlayingTrace() is already false for its listeners.
    m_traceTimer.stop();
    m_trace.clear();
    Q_EMIT traceFinished();
}

QString AccelerometerSource::backendName() const
{
    return m_backend->name();
}

// Ends a trace without traceFinished, unlike stopTrace().
void AccelerometerSource::resetForTests()
{
    m_traceTimer.stop();
    m_trace.clear();
    m_receiver = nullptr;
    m_handler = {};
    m_intervalMs = 67;
    m_backend->setIntervalMs(m_intervalMs);
    m_backend->holdAt({0.0, 0.0, -1.0});
    updateBackendRunning();
}

void AccelerometerSource::deliver(const AccelerationSample& sample)
{
    // Without a receiver the sample is dropped, not queued; a playing trace still advances at its
    // own pace.
    if (!m_receiver || !m_handler)
        return;
    // The handler may hand the source to another receiver; keep it alive.
    const Handler handler = m_handler;
    handler(sample);
}

void AccelerometerSource::playNextTraceSample()
{
    // The end is noticed one tick after the last sample: three samples at 67 ms go out at about
    // 67, 134 and 201 ms, and the trace ends at 268. holdAt() must come before stopTrace(), which
    // empties m_trace; back() is valid because playTrace() refuses an empty trace.
    if (m_traceIndex >= m_trace.size()) {
        m_backend->holdAt(m_trace.back());
        stopTrace();
        return;
    }
    deliver(m_trace[m_traceIndex++]);
}

void AccelerometerSource::updateBackendRunning()
{
    if (m_receiver)
        m_backend->start();
    else
        m_backend->stop();
}
