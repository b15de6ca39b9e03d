#include "platform/images/asyncimagedownloader.h"

#include "core/net/networkaccess.h"
#include "platform/images/imagecachequeue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QNetworkReply>
#include <chrono>
#include <future>

AsyncImageDownloader& AsyncImageDownloader::sharedImageDownloader()
{
    static AsyncImageDownloader instance;
    return instance;
}

AsyncImageDownloader::AsyncImageDownloader() : m_cacheQueue(ImageCacheQueue::sharedCache())
{
    m_asyncQueue.setObjectName(QStringLiteral("asyncQueue"));
    m_asyncQueue.setMaxThreadCount(4);
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // Workers waiting for the main thread must not hold up the end of the process.
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [this] { m_stopping = true; });
    }
}

AsyncImageDownloader::~AsyncImageDownloader()
{
    m_stopping = true;
    m_asyncQueue.waitForDone();
}

void AsyncImageDownloader::startWithUrl(const QUrl& url, std::shared_ptr<AsyncImageDownloaderDelegate> delegate)
{
    m_asyncQueue.start([this, url, delegate = std::move(delegate)] { run(url, delegate); });
}

bool AsyncImageDownloader::waitForDone(int msecs)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return m_asyncQueue.waitForDone(msecs);
    // On the main thread the fetches the workers wait for must still run.
    QDeadlineTimer deadline(msecs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(msecs));
    while (!m_asyncQueue.waitForDone(10)) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
    }
    return true;
}

void AsyncImageDownloader::run(const QUrl& url, const std::shared_ptr<AsyncImageDownloaderDelegate>& delegate)
{
    const QString key = ImageCacheQueue::cacheKeyForUrl(url.toString());
    QImage image = m_cacheQueue.tryToHitImageWithKey(key);
    if (image.isNull()) {
        const QByteArray data = fetch(url);
        if (data.isEmpty() || !image.loadFromData(data))
            return;
        if (delegate)
            delegate->imageDownloader(this, image);
        m_cacheQueue.cacheImage(image, key);
        return;
    }
    if (delegate)
        delegate->imageDownloader(this, image);
}

QByteArray AsyncImageDownloader::fetch(const QUrl& url)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || m_stopping || !url.isValid())
        return {};
    // Pictures come from the web only: the HTTP client would also read local
    // files (a device or a pipe could hold the main thread for good) and data addresses.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {};
    ++m_fetches;
    auto promise = std::make_shared<std::promise<QByteArray>>();
    std::future<QByteArray> answer = promise->get_future();
    // The process's HTTP client lives on the main thread; the request goes
    // out there, with its trust store, cookies and redirect rules.
    QMetaObject::invokeMethod(
        app,
        [url, promise] {
            if (!NetworkAccess::isReachable()) {
                promise->set_value({});
                return;
            }
            QNetworkRequest request = NetworkAccess::request(url);
            request.setTransferTimeout(kFetchTimeoutMs);
            QNetworkReply* reply = NetworkAccess::manager().get(request);
            QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
                if (received > kMaxPictureBytes)
                    reply->abort();
            });
            QObject::connect(reply, &QNetworkReply::finished, reply, [reply, promise] {
                const bool ok = reply->error() == QNetworkReply::NoError;
                promise->set_value(ok ? reply->readAll() : QByteArray());
                reply->deleteLater();
            });
        },
        Qt::QueuedConnection);
    // Waits in slices, so that the end of the process is noticed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFetchTimeoutMs + 5000);
    while (answer.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        if (m_stopping || std::chrono::steady_clock::now() > deadline)
            return {};
    }
    try {
        return answer.get();
    } catch (const std::future_error&) {
        // The main thread dropped the request unrun (the loop has ended).
        return {};
    }
}
