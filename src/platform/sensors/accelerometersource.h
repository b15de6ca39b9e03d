#pragma once

#include "core/shake/accelerationsample.h"
#include "core/shake/shaketrace.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class AccelerometerBackend;

// The process's one accelerometer: samples in g, at a settable interval, to
// one receiver at a time. Live samples come from the platform's sensor where
// there is one, else from a phone resting on the desk; a recorded trace can
// be played through the same receiver (the live samples wait meanwhile).
class AccelerometerSource final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AccelerometerSource)
public:
    using Handler = std::function<void(const AccelerationSample&)>;

    static AccelerometerSource& sharedAccelerometer();

    // Makes receiver the one receiver (replacing any other), or stops
    // delivery with nullptr. A receiver that is destroyed receives nothing.
    void setReceiver(QObject* receiver, Handler handler);
    // Stops delivery if receiver is the current receiver.
    void releaseReceiver(const QObject* receiver);
    QObject* receiver() const { return m_receiver.data(); }

    void setUpdateInterval(double seconds);
    double updateInterval() const { return m_intervalMs / 1000.0; }
    int updateIntervalMs() const { return m_intervalMs; }

    // Plays trace through the receiver at the update interval; a trace that
    // plays is stopped first (traceFinished). Returns false for an empty trace.
    bool playTrace(const ShakeTrace& trace);
    // Reads a CSV trace file and plays it; on failure says why.
    bool playTraceFile(const QString& path, QString* error = nullptr);
    // The shipped vigorous shake, what the simulator's shake plays.
    bool playDefaultTrace(QString* error = nullptr);
    static QString defaultTracePath();
    static QString shippedTracePath(const QString& fileName);
    bool isPlayingTrace() const { return m_traceTimer.isActive(); }
    void stopTrace();

    // "sensor" or "simulated".
    QString backendName() const;

    // Tests: no receiver, no trace, the default interval, a resting phone.
    void resetForTests();

Q_SIGNALS:
    void traceFinished();

private:
    AccelerometerSource();
    ~AccelerometerSource() override;
    void deliver(const AccelerationSample& sample);
    void playNextTraceSample();
    void updateBackendRunning();

    std::unique_ptr<AccelerometerBackend> m_backend;
    QPointer<QObject> m_receiver;
    Handler m_handler;
    int m_intervalMs = 67;
    QTimer m_traceTimer;
    std::vector<AccelerationSample> m_trace;
    size_t m_traceIndex = 0;
};
