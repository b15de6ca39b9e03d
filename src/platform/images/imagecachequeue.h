#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>
#include <optional>

// The shared picture cache: decoded pictures in memory and, below the
// profile's documents folder, one file per cache key in "ImageCache". Every
// operation takes the cache's lock, so background workers and the main
// thread may call it at once.
class ImageCacheQueue final
{
public:
    static ImageCacheQueue& sharedCache();

    // The cache key of an address: the part after its last "/" ("" for an
    // address ending in "/").
    static QString cacheKeyForUrl(const QString& url);
    // The file name of a key inside the cache folder: the key itself when it
    // is a plain file name, else a name made from its hash, so that no key
    // names a path outside the folder or the folder itself.
    static QString fileNameForKey(const QString& key);

    QString diskCachePath() const;
    QString filePathForKey(const QString& key) const;

    // The picture of key from memory, then from disk (which also puts it
    // into memory); a null picture when neither has it.
    QImage tryToHitImageWithKey(const QString& key);
    // Into memory, and to disk as JPEG when no file of that name exists yet.
    void cacheImage(const QImage& image, const QString& key);
    QImage getImageFromCacheByKey(const QString& key);
    QImage getImageFromDiskByKey(const QString& key);
    void clearMemoryCache();
    // Deletes the folder and creates it again, empty.
    void clearDiskCache();
    void clearCache();
    // The platform's memory pressure: the memory cache goes.
    void didReceiveMemoryWarning() { clearMemoryCache(); }

    int memoryCacheCount() const;

    // For tests: empty memory, folder under the current profile.
    void resetForTests();

private:
    ImageCacheQueue();
    QImage readFromDiskLocked(const QString& key);
    static QString folderOfCurrentProfile();

    mutable QMutex m_mutex;
    QHash<QString, QImage> m_memoryCache;
    QString m_diskCachePath;
};
