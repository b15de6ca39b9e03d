#pragma once

#include "core/tracking/analyticsevent.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

// The usage-analytics client: events are queued in memory and posted as one
// JSON batch to DeploymentConfig::current().analyticsUrl every ten seconds
// or as soon as twenty are queued. Without a collector address events are
// discarded. A batch that cannot be delivered is queued again (the oldest
// events give way past kMaxQueued). Main thread; calls from other threads
// are forwarded to it.
//
// Batch body: {"app": "tumopay", "version": …, "events": [{"path", "description",
// "params": {…}, "time": <ms since 1970>}, …]}; any 2xx answer counts as delivered.
class Analytics final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Analytics)
public:
    static constexpr int kBatchSize = 20;
    static constexpr int kFlushIntervalMs = 10000;
    static constexpr int kMaxQueued = 1000;
    static constexpr int kPostTimeoutMs = 15000;

    static Analytics& sharedTracker();

    // Hands an event over: to the sink and the recording (tests), then to the queue.
    void track(const AnalyticsEvent& event);
    // Posts what is queued now (nothing while a batch is on its way).
    void flush();
    // At termination: posts what is queued and waits for it, at most ms.
    void flushBeforeExit(int ms);
    int pendingCount() const { return int(m_queue.size()); }
    bool isSending() const { return m_reply != nullptr; }

    // Tests: a shorter flush interval; the default again with 0.
    void setFlushInterval(int ms);

    // Tests: every event handed over also goes to the sink; null removes it.
    using Sink = std::function<void(const AnalyticsEvent&)>;
    static void setSink(Sink sink);
    // Tests: keep a copy of every event handed over.
    static void setRecording(bool on);
    static QList<AnalyticsEvent> recorded();
    static void clearRecorded();

    // Tests: drop the queue, any batch on its way, the sink and the recording.
    void reset();

Q_SIGNALS:
    // A batch of count events went out; delivered is false when it was queued again.
    void batchFinished(int count, bool delivered);

private:
    Analytics();
    ~Analytics() override;

    struct Queued
    {
        AnalyticsEvent event;
        qint64 time;
    };
    void scheduleFlush();
    void onReplyFinished();
    QNetworkAccessManager* manager();

    QList<Queued> m_queue;
    QList<Queued> m_inFlight;
    QTimer m_timer;
    int m_interval = kFlushIntervalMs;
    QPointer<QNetworkAccessManager> m_manager;
    QPointer<QNetworkReply> m_reply;
    Sink m_sink;
    bool m_recording = false;
    QList<AnalyticsEvent> m_recorded;
};
