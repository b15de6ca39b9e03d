#pragma once

#include <QImage>
#include <QString>

class AsyncImageDownloader;

// What the picture loader tells; both optional. Called on a background
// worker, never on the main thread.
class AsyncImageDownloaderDelegate
{
public:
    virtual ~AsyncImageDownloaderDelegate() = default;
    virtual void imageDownloader(AsyncImageDownloader* downloader, const QImage& didFinishWithImage) {}
    // Declared for the delegates' sake; the loader never calls it.
    virtual void imageDownloader(AsyncImageDownloader* downloader, const QString& didFailWithError) {}
};
