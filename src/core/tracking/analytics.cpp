/*
 * Queues usage events and posts them in batches as JSON, with one request under way at a time. A
 * batch moves from m_queue to m_inFlight while it is sent, and the reply handler either drops it
 * or puts it back. A full queue triggers a flush directly, otherwise a single-shot timer does. The
 * queue and the reply are touched only in the tracker's own thread, to which track and flush
 * forward themselves.
 */
#include "core/tracking/analytics.h"

#include "core/common/deploymentconfig.h"
#include "core/net/sameoriginaccessmanager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>
#include <QUrl>

using namespace Qt::StringLiterals;

Analytics& Analytics::sharedTracker()
{
    static Analytics instance;
    return instance;
}

Analytics::Analytics()
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Analytics::flush);
}

Analytics::~Analytics()
{
    if (m_reply)
        m_reply->abort();
}

void Analytics::track(const AnalyticsEvent& event)
{
    // The lambda holds its own copy of the event, because the caller's may be gone when the queued
    // call runs.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, event] { track(event); }, Qt::QueuedConnection);
        return;
    }
    if (m_sink)
        m_sink(event);
    if (m_recording)
        m_recorded.append(event);
    if (DeploymentConfig::current().analyticsUrl.isEmpty())
        return;
    // The time is taken on queuing, so an event keeps it through a delayed or repeated post.
    m_queue.append({event, QDateTime::currentMSecsSinceEpoch()});
    while (m_queue.size() > kMaxQueued)
        m_queue.removeFirst();
    if (m_queue.size() >= kBatchSize)
        flush();
    else
        scheduleFlush();
}

void Analytics::scheduleFlush()
{
    // A running timer is left alone; restarting it for each event would let a steady trickle
    // postpone the flush again and again.
    if (!m_timer.isActive() && !m_queue.isEmpty())
        m_timer.start(m_interval);
}

void Analytics::setFlushInterval(int ms)
{
    m_interval = ms > 0 ? ms : kFlushIntervalMs;
    // Restarts a pending wait so that the new interval applies to it as well.
    if (m_timer.isActive())
        m_timer.start(m_interval);
}

QNetworkAccessManager* Analytics::manager()
{
    // Owned by the application object so that it goes before the event loop
    // does; this tracker lives until the process ends. Its own client: the
    // collector gets none of the bank's cookies, but the same redirect rules.
    if (!m_manager)
        m_manager = new SameOriginAccessManager(QCoreApplication::instance());
    return m_manager;
}

void Analytics::flush()
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, &Analytics::flush, Qt::QueuedConnection);
        return;
    }
    // Stopping the timer while a batch is under way loses nothing, since onReplyFinished schedules
    // the next flush.
    m_timer.stop();
    if (m_reply || m_queue.isEmpty())
        return;
    const QUrl url(DeploymentConfig::current().analyticsUrl);
    // Without a usable absolute address or an application object nothing can be posted, so the
    // queue is emptied instead of growing.
    if (!url.isValid() || url.isRelative() || !QCoreApplication::instance()) {
        m_queue.clear();
        return;
    }
    // The copy is kept until the reply arrives, so that a failed batch can be queued again.
    m_inFlight = m_queue.mid(0, kBatchSize);
    m_queue.remove(0, m_inFlight.size());

    QJsonArray events;
    for (const Queued& q : std::as_const(m_inFlight)) {
        QJsonObject o = q.event.toJson();
        o.insert(u"time"_s, double(q.time));
        events.append(o);
    }
    const QJsonObject body{{u"app"_s, u"tumopay"_s},
                           {u"version"_s, QStringLiteral(TUMOPAY_VERSION)},
                           {u"events"_s, events}};

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    request.setTransferTimeout(kPostTimeoutMs);
    const QString ca = DeploymentConfig::current().caCertificates;
    // The configured certificates are added to the default ones, not put in their place.
    if (!ca.isEmpty() && url.scheme() == u"https"_s) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(QSslCertificate::fromPath(ca));
        request.setSslConfiguration(ssl);
    }
    m_reply = manager()->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    connect(m_reply, &QNetworkReply::finished, this, &Analytics::onReplyFinished);
}

void Analytics::flushBeforeExit(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // The run loop is ending: spin a local one so the batch can go out.
    while ((m_reply || !m_queue.isEmpty()) && clock.elapsed() < ms) {
        flush();
        // After flush, no reply means that the queue was empty or has been discarded.
        if (!m_reply)
            return;   // nowhere to send it
        QEventLoop loop;
        // The timer bounds the wait by the time left, with at least 1 ms. When a batch finishes
        // earlier, the outer loop goes round again, either for the next batch or to retry a failed
        // one.
        QTimer::singleShot(int(qMax<qint64>(1, ms - clock.elapsed())), &loop, &QEventLoop::quit);
        connect(this, &Analytics::batchFinished, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void Analytics::onReplyFinished()
{
    // m_reply is cleared first, because the flush below does nothing while it is set.
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool delivered = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    // The count is taken before m_inFlight is cleared, as the signal below reports it.
    const int count = int(m_inFlight.size());
    if (!delivered) {
        // Back to the front, in their order; the next tick tries again.
        m_queue = m_inFlight + m_queue;
        // Events tracked during the post may push the joined queue past the limit; the oldest go
        // first, which are those of the returned batch.
        while (m_queue.size() > kMaxQueued)
            m_queue.removeFirst();
    }
    m_inFlight.clear();
    Q_EMIT batchFinished(count, delivered);
    // After a success a full batch goes out at once: 45 queued events leave as 20, 20 and, after
    // the timer, 5. After a failure even a full queue waits for the timer, so an unreachable
    // collector is not hammered.
    if (delivered && m_queue.size() >= kBatchSize)
        flush();
    else
        scheduleFlush();
}

void Analytics::setSink(Sink sink)
{
    sharedTracker().m_sink = std::move(sink);
}

void Analytics::setRecording(bool on)
{
    sharedTracker().m_recording = on;
}

QList<AnalyticsEvent> Analytics::recorded()
{
    return sharedTracker().m_recorded;
}

void Analytics::clearRecorded()
{
    sharedTracker().m_recorded.clear();
}

void Analytics::reset()
{
    m_timer.stop();
    if (QNetworkReply* reply = m_reply) {
        // abort() emits finished synchronously; with m_reply already null, onReplyFinished returns
        // early and does not queue the batch again.
        m_reply = nullptr;
        reply->abort();
        reply->deleteLater();
    }
    m_queue.clear();
    m_inFlight.clear();
    m_interval = kFlushIntervalMs;
    m_sink = nullptr;
    m_recording = false;
    m_recorded.clear();
}
