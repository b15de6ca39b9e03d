/*
 * Keeps pictures in two layers, a hash of decoded images and one file per key, both behind a
 * single mutex. A lookup tries memory first and then disk, and a disk hit is put into memory so
 * that the next lookup skips the decoding. Storing replaces the picture in memory at once but
 * writes a file only for a name not yet taken. The public operations take the mutex themselves,
 * while readFromDiskLocked relies on its caller to hold it.
 */
#include "platform/images/imagecachequeue.h"

#include "core/common/profile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {
// File names longer than this are hashed: common file systems stop at 255 bytes.
constexpr qsizetype kMaxFileNameBytes = 200;
// A key that already starts with this prefix is not accepted as plain and gets hashed too, so it
// cannot land on the file made for another key's hash.
const QString kHashedPrefix = u"~key-"_s;

bool isPlainFileName(const QString& key)
{
    if (key.isEmpty() || key == u"."_s || key == u".."_s || key.startsWith(kHashedPrefix))
        return false;
    // The limit counts UTF-8 bytes, not characters: a key of 70 Chinese characters takes 210 bytes
    // and is hashed.
    if (key.toUtf8().size() > kMaxFileNameBytes)
        return false;
    for (const QChar c : key) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}
} // namespace

ImageCacheQueue& ImageCacheQueue::sharedCache()
{
    static ImageCacheQueue instance;
    return instance;
}

ImageCacheQueue::ImageCacheQueue() : m_diskCachePath(folderOfCurrentProfile()) {}

QString ImageCacheQueue::folderOfCurrentProfile()
{
    const QString path = QDir(Profile::current().documentsPath()).filePath(u"ImageCache"_s);
    QDir().mkpath(path);
    return path;
}

QString ImageCacheQueue::cacheKeyForUrl(const QString& url)
{
    // "a/b.png" gives "b.png"; addresses with the same last part share one key.
    const qsizetype slash = url.lastIndexOf(u'/');
    return slash < 0 ? url : url.mid(slash + 1);
}

QString ImageCacheQueue::fileNameForKey(const QString& key)
{
    if (isPlainFileName(key))
        return key;
    return kHashedPrefix
           + QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString ImageCacheQueue::diskCachePath() const
{
    QMutexLocker lock(&m_mutex);
    return m_diskCachePath;
}

QString ImageCacheQueue::filePathForKey(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    return QDir(m_diskCachePath).filePath(fileNameForKey(key));
}

QImage ImageCacheQueue::tryToHitImageWithKey(const QString& key)
{
    QMutexLocker lock(&m_mutex);
    const auto hit = m_memoryCache.constFind(key);
    if (hit != m_memoryCache.constEnd())
        return *hit;
    // The mutex is not recursive, so calling getImageFromDiskByKey here, which locks again, would
    // deadlock.
    return readFromDiskLocked(key);
}

QImage ImageCacheQueue::readFromDiskLocked(const QString& key)
{
    const QString file = QDir(m_diskCachePath).filePath(fileNameForKey(key));
    if (!QFileInfo(file).isFile())
        return {};
    // The file keeps the key's name whatever its type; the content tells.
    QImage image(file);
    // A file that does not decode is not remembered, so the next lookup reads it again.
    if (!image.isNull())
        m_memoryCache.insert(key, image);
    return image;
}

void ImageCacheQueue::cacheImage(const QImage& image, const QString& key)
{
    if (image.isNull())
        return;
    QMutexLocker lock(&m_mutex);
    m_memoryCache.insert(key, image);
    // QSaveFile does not create missing folders, so the folder must exist before the write.
    QDir().mkpath(m_diskCachePath);
    const QString file = QDir(m_diskCachePath).filePath(fileNameForKey(key));
    if (QFileInfo::exists(file))
        return;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 100);
    if (jpeg.size() < 2)
        return;
    // Written whole or not at all: a half-written file would be read as a picture later.
    QSaveFile out(file);
    // The data goes to a temporary file that commit renames into place; without commit it is
    // discarded when out is destroyed.
    if (out.open(QIODevice::WriteOnly) && out.write(jpeg) == jpeg.size())
        out.commit();
}

QImage ImageCacheQueue::getImageFromCacheByKey(const QString& key)
{
    QMutexLocker lock(&m_mutex);
    return m_memoryCache.value(key);
}

QImage ImageCacheQueue::getImageFromDiskByKey(const QString& key)
{
    QMutexLocker lock(&m_mutex);
    return readFromDiskLocked(key);
}

void ImageCacheQueue::clearMemoryCache()
{
    QMutexLocker lock(&m_mutex);
    m_memoryCache.clear();
}

void ImageCacheQueue::clearDiskCache()
{
    QMutexLocker lock(&m_mutex);
    QDir(m_diskCachePath).removeRecursively();
    QDir().mkpath(m_diskCachePath);
}

void ImageCacheQueue::clearCache()
{
    // Each call locks for itself, so this method must not hold the mutex.
    clearMemoryCache();
    clearDiskCache();
}

int ImageCacheQueue::memoryCacheCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_memoryCache.size());
}

void ImageCacheQueue::resetForTests()
{
    QMutexLocker lock(&m_mutex);
    m_memoryCache.clear();
    m_diskCachePath = folderOfCurrentProfile();
}
