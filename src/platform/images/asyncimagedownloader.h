#pragma once

#include "platform/images/asyncimagedownloaderdelegate.h"

#include <QByteArray>
#include <QThreadPool>
#include <QUrl>
#include <atomic>
#include <memory>

class ImageCacheQueue;

// Loads pictures by address on background workers: from the shared cache
// when it has them, else over the network (through the process's one HTTP
// client, on the main thread, while the worker waits), then into the cache.
// Only web (http, https) addresses are fetched; an address that gives no
// picture is dropped silently.
class AsyncImageDownloader final
{
public:
    static AsyncImageDownloader& sharedImageDownloader();

    // Queues one work item; the delegate is kept until the item has run.
    void startWithUrl(const QUrl& url, std::shared_ptr<AsyncImageDownloaderDelegate> delegate);

    QThreadPool& asyncQueue() { return m_asyncQueue; }
    ImageCacheQueue& cacheQueue() { return m_cacheQueue; }

    // Waits until every queued item has run (tests, shutdown); false on timeout.
    bool waitForDone(int msecs = -1);
    // Network fetches started so far (diagnostics and tests).
    int networkFetchCount() const { return m_fetches.load(); }

    // How long one fetch may take, and the most it may bring.
    static constexpr int kFetchTimeoutMs = 30000;
    static constexpr qint64 kMaxPictureBytes = 8 * 1024 * 1024;

private:
    AsyncImageDownloader();
    ~AsyncImageDownloader();
    void run(const QUrl& url, const std::shared_ptr<AsyncImageDownloaderDelegate>& delegate);
    QByteArray fetch(const QUrl& url);

    QThreadPool m_asyncQueue;
    ImageCacheQueue& m_cacheQueue;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_fetches{0};
};
