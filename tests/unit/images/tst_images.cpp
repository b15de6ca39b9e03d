// The picture cache and loader: cache keys and their files, memory and disk,
// and the loader against a local server that counts what it is asked.

#include "core/common/profile.h"
#include "core/net/networkaccess.h"
#include "fixtures/fixtureserver.h"
#include "platform/images/asyncimagedownloader.h"
#include "platform/images/imagecachequeue.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Builds the body of a server reply in memory. PNG loses nothing, so a test can compare the colour
// exactly after the download.
QByteArray png(QColor colour, int size = 16)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Records what the loader tells, and on which thread.
class Recorder final : public AsyncImageDownloaderDelegate
{
public:
    // Runs on the loader's thread while the test thread may be reading, hence the lock. The flag
    // is sticky: a single call on the main thread leaves it true for good.
    void imageDownloader(AsyncImageDownloader*, const QImage& image) override
    {
        QMutexLocker lock(&mutex);
        images.append(image);
        onMainThread = onMainThread || QThread::currentThread() == QCoreApplication::instance()->thread();
    }
    int count()
    {
        QMutexLocker lock(&mutex);
        return int(images.size());
    }
    // Gives a null image when nothing has arrived, so callers check count() first to get a clearer
    // failure.
    QImage last()
    {
        QMutexLocker lock(&mutex);
        return images.isEmpty() ? QImage() : images.last();
    }
    // Guards the list and the flag below it. Tests read the flag directly, but after load() has
    // waited for the loader to finish.
    QMutex mutex;
    QList<QImage> images;
    bool onMainThread = false;
};

// Compares the parent folder for equality and not by prefix, so a file in a subfolder or in a
// neighbour with a longer name fails. The names ".", ".." and the empty one are ruled out
// separately, because their parent can equal the folder although they name a folder and not a
// file.
bool isInside(const QString& folder, const QString& file)
{
    const QString dir = QFileInfo(file).absoluteDir().absolutePath();
    return dir == QDir(folder).absolutePath() && QFileInfo(file).fileName() != u"."_s
           && QFileInfo(file).fileName() != u".."_s && !QFileInfo(file).fileName().isEmpty();
}
} // namespace

class TestImages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void cacheKeyOfAddress_data();
    void cacheKeyOfAddress();
    void keyFileStaysInsideTheFolder_data();
    void keyFileStaysInsideTheFolder();
    void storesJpegOnceAndReadsBackFromDisk();
    void clearingAndMemoryPressure();
    void fetchesOnceThenServesFromMemory();
    void restartServesFromDiskWithoutRequest();
    void sameLastPartSharesOneEntry();
    void silentWhenNothingOrNoPictureArrives_data();
    void silentWhenNothingOrNoPictureArrives();
    void onlyWebAddressesAreFetched_data();
    void onlyWebAddressesAreFetched();
    void outsizedPicturesAreDropped_data();
    void outsizedPicturesAreDropped();

private:
    void load(const QString& url, const std::shared_ptr<Recorder>& recorder);
    // Outlives cleanup(): the folder is removed when the next init() puts a new one here, or with
    // the test object.
    std::unique_ptr<QTemporaryDir> m_profile;
    std::unique_ptr<FixtureServer> m_server;
};

// Cache and loader are shared by the whole process, so without a reset a test would find the
// pictures of the one before. The profile is switched first because the cache folder lies under
// the current profile.
void TestImages::init()
{
    m_profile = std::make_unique<QTemporaryDir>();
    Profile::setCurrentDirectory(m_profile->path());
    ImageCacheQueue::sharedCache().resetForTests();
    m_server = std::make_unique<FixtureServer>();
    QVERIFY(m_server->start());
}

// The order matters. Waiting for the loader comes first, so that no job is still talking to the
// server when it stops or storing a picture during the next test. Open connections are dropped
// before the server goes, so none of them is reused for a later one.
void TestImages::cleanup()
{
    QVERIFY(AsyncImageDownloader::sharedImageDownloader().waitForDone(20000));
    NetworkAccess::manager().clearConnectionCache();
    m_server->releaseHeld();
    m_server->stop();
    m_server.reset();
}

// Turns the asynchronous loader into a blocking call, so that callers can check counts straight
// afterwards. On a timeout QVERIFY records the failure but leaves just this helper, and the
// caller's next lines still run.
void TestImages::load(const QString& url, const std::shared_ptr<Recorder>& recorder)
{
    AsyncImageDownloader::sharedImageDownloader().startWithUrl(QUrl(url), recorder);
    QVERIFY(AsyncImageDownloader::sharedImageDownloader().waitForDone(20000));
}

// The key is whatever follows the last slash, taken as it stands, or the whole text when there is
// no slash.
void TestImages::cacheKeyOfAddress_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("key");
    QTest::newRow("plain") << u"http://bank/config/qrcode.png"_s << u"qrcode.png"_s;
    QTest::newRow("deep") << u"http://bank/a/b/c.png"_s << u"c.png"_s;
    QTest::newRow("trailing slash") << u"http://bank/a/"_s << QString();
    // Since the query is part of the key, p?id=1 and p?id=2 are kept as different pictures.
    QTest::newRow("query stays") << u"http://bank/p?id=1"_s << u"p?id=1"_s;
    QTest::newRow("no slash") << u"picture"_s << u"picture"_s;
    // The key may be a name that means something to the file system; making it usable is left to
    // filePathForKey(), tested next.
    QTest::newRow("dot dot") << u"http://bank/a/.."_s << u".."_s;
}

void TestImages::cacheKeyOfAddress()
{
    QFETCH(QString, url);
    QFETCH(QString, key);
    QCOMPARE(ImageCacheQueue::cacheKeyForUrl(url), key);
}

// The plain column says whether the key itself serves as the file name. Where it is false, another
// name must take its place, still directly in the cache folder.
void TestImages::keyFileStaysInsideTheFolder_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("plain");
    QTest::newRow("picture name") << u"c.png"_s << true;
    QTest::newRow("chinese") << u"二维码.png"_s << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("dot") << u"."_s << false;
    QTest::newRow("dot dot") << u".."_s << false;
    QTest::newRow("slash") << u"a/"_s << false;
    QTest::newRow("path up") << u"../../etc/passwd"_s << false;
    QTest::newRow("backslash") << u"..\\x"_s << false;
    // The _s literal knows its length, so the NUL and the b after it are part of the key.
    QTest::newRow("nul") << u"a\0b"_s << false;
    QTest::newRow("newline") << u"a\nb"_s << false;
    // Common file systems limit a name to 255 bytes, so 300 characters could not be stored under
    // their own name.
    QTest::newRow("very long") << QString(300, u'x') << false;
    // This would do as a file name, yet it is replaced like the unusable ones.
    QTest::newRow("looks hashed") << u"~key-abc"_s << false;
}

void TestImages::keyFileStaysInsideTheFolder()
{
    QFETCH(QString, key);
    QFETCH(bool, plain);
    ImageCacheQueue& cache = ImageCacheQueue::sharedCache();
    const QString file = cache.filePathForKey(key);
    QVERIFY2(isInside(cache.diskCachePath(), file), qPrintable(file));
    QCOMPARE(QFileInfo(file).fileName() == key, plain);
    // A stored picture lands in that file and comes back by its key.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    cache.cacheImage(image, key);
    QVERIFY(QFileInfo(file).isFile());
    // With memory empty, the hit in the next line has to come from the file.
    cache.clearMemoryCache();
    QCOMPARE(cache.tryToHitImageWithKey(key).size(), QSize(4, 4));
    // The folder is new for each row, so a count of 1 shows that storing left no second or
    // temporary file behind.
    QCOMPARE(QDir(cache.diskCachePath()).entryList(QDir::Files).size(), 1);
}

void TestImages::storesJpegOnceAndReadsBackFromDisk()
{
    ImageCacheQueue& cache = ImageCacheQueue::sharedCache();
    QCOMPARE(QDir(cache.diskCachePath()).absolutePath(),
             QDir(Profile::current().documentsPath() + u"/ImageCache"_s).absolutePath());
    QImage first(8, 8, QImage::Format_RGB32);
    first.fill(Qt::blue);
    cache.cacheImage(first, u"pic.png"_s);
    QFile file(cache.filePathForKey(u"pic.png"_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("\xFF\xD8"));   // JPEG, whatever the name says
    file.close();
    const QDateTime written = QFileInfo(file).lastModified();
    // An existing file is kept: the second picture goes to memory only.
    QImage second(8, 8, QImage::Format_RGB32);
    second.fill(Qt::green);
    cache.cacheImage(second, u"pic.png"_s);
    // Memory holds the picture as it was given, so the colour matches exactly.
    QCOMPARE(cache.getImageFromCacheByKey(u"pic.png"_s).pixelColor(1, 1), QColor(Qt::green));
    const QImage onDisk = cache.getImageFromDiskByKey(u"pic.png"_s);
    // JPEG shifts colours a little, hence the tolerance of 8. The second picture has blue 0, so a
    // value near 255 proves the file still holds the first.
    QVERIFY(qAbs(onDisk.pixelColor(1, 1).blue() - 255) < 8);
    // The unchanged time shows that the file was not written again, even with the same content.
    QCOMPARE(QFileInfo(file).lastModified(), written);
    // A null picture stores nothing.
    cache.cacheImage(QImage(), u"none.png"_s);
    QVERIFY(!QFileInfo::exists(cache.filePathForKey(u"none.png"_s)));
}

void TestImages::clearingAndMemoryPressure()
{
    ImageCacheQueue& cache = ImageCacheQueue::sharedCache();
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    cache.cacheImage(image, u"a.png"_s);
    QCOMPARE(cache.memoryCacheCount(), 1);
    // Empties memory and leaves the files, which is why the next lookup succeeds and puts the
    // picture back into memory.
    cache.didReceiveMemoryWarning();
    QCOMPARE(cache.memoryCacheCount(), 0);
    QVERIFY(!cache.tryToHitImageWithKey(u"a.png"_s).isNull());   // from disk, back into memory
    QCOMPARE(cache.memoryCacheCount(), 1);
    cache.clearCache();
    QCOMPARE(cache.memoryCacheCount(), 0);
    // Clearing removes the files but keeps the folder itself.
    QVERIFY(QFileInfo(cache.diskCachePath()).isDir());
    QVERIFY(QDir(cache.diskCachePath()).isEmpty());
    QVERIFY(cache.tryToHitImageWithKey(u"a.png"_s).isNull());
}

void TestImages::fetchesOnceThenServesFromMemory()
{
    m_server->route("/config/qrcode.png", FixtureServer::Reply::make(200, png(Qt::red), "image/png"));
    const QString url = m_server->baseUrl() + u"/config/qrcode.png"_s;
    auto recorder = std::make_shared<Recorder>();
    load(url, recorder);
    QCOMPARE(recorder->count(), 1);
    // The delegate is called on another thread, so an implementation that touches the user
    // interface must pass the picture on to the main thread itself.
    QVERIFY(!recorder->onMainThread);
    QCOMPARE(recorder->last().pixelColor(2, 2), QColor(Qt::red));
    QCOMPARE(m_server->requestCount("/config/qrcode.png"), 1);
    load(url, recorder);
    // The second load tells the recorder again, while the server's count stays at 1: a cached
    // picture is delivered just like a fetched one.
    QCOMPARE(recorder->count(), 2);
    QCOMPARE(m_server->requestCount("/config/qrcode.png"), 1);
}

void TestImages::restartServesFromDiskWithoutRequest()
{
    // The size of 32 differs from the default 16 and is what the test compares later, because
    // colours read back from the JPEG on disk may be slightly off.
    m_server->route("/q.png", FixtureServer::Reply::make(200, png(Qt::blue, 32), "image/png"));
    const QString url = m_server->baseUrl() + u"/q.png"_s;
    load(url, std::make_shared<Recorder>());
    QCOMPARE(m_server->requestCount("/q.png"), 1);
    // A new process: nothing in memory, the same profile on disk.
    ImageCacheQueue::sharedCache().resetForTests();
    QCOMPARE(ImageCacheQueue::sharedCache().memoryCacheCount(), 0);
    auto recorder = std::make_shared<Recorder>();
    load(url, recorder);
    QCOMPARE(recorder->count(), 1);
    QCOMPARE(recorder->last().size(), QSize(32, 32));
    // Still the one request from the first load, so the reset dropped the memory but left the file
    // to answer.
    QCOMPARE(m_server->requestCount("/q.png"), 1);
}

void TestImages::sameLastPartSharesOneEntry()
{
    m_server->route("/a/b/c.png", FixtureServer::Reply::make(200, png(Qt::red), "image/png"));
    m_server->route("/x/c.png", FixtureServer::Reply::make(200, png(Qt::green), "image/png"));
    auto recorder = std::make_shared<Recorder>();
    load(m_server->baseUrl() + u"/a/b/c.png"_s, recorder);
    load(m_server->baseUrl() + u"/x/c.png"_s, recorder);
    QCOMPARE(recorder->count(), 2);
    // Both addresses have the key c.png. The second load therefore gets the red picture of the
    // first, and the green one is never requested.
    QCOMPARE(recorder->last().pixelColor(2, 2), QColor(Qt::red));
    QCOMPARE(m_server->requestCount("/x/c.png"), 0);
}

void TestImages::silentWhenNothingOrNoPictureArrives_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("not found") << QByteArray("/missing.png") << 404 << QByteArray("<html>no</html>");
    QTest::newRow("no picture") << QByteArray("/text.png") << 200 << QByteArray("hello, not a picture");
    QTest::newRow("empty") << QByteArray("/empty.png") << 200 << QByteArray();
    // The body is a valid picture, so here the status alone must make the loader drop it.
    QTest::newRow("error with a picture") << QByteArray("/err.png") << 500 << png(Qt::red);
}

void TestImages::silentWhenNothingOrNoPictureArrives()
{
    QFETCH(QByteArray, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    // For the 404 row no route is set, and the server answers the unknown path by itself.
    if (status != 404)
        m_server->route(path, FixtureServer::Reply::make(status, body, "image/png"));
    auto recorder = std::make_shared<Recorder>();
    load(m_server->baseUrl() + QString::fromLatin1(path), recorder);
    QCOMPARE(recorder->count(), 0);
    // Proves that the request was made, so the silence comes from the reply and not from a load
    // that never started.
    QCOMPARE(m_server->requestCount(path), 1);
    QCOMPARE(ImageCacheQueue::sharedCache().memoryCacheCount(), 0);
    // A failed load leaves no trace in memory or on disk, so a later attempt is not answered from
    // the cache.
    QVERIFY(QDir(ImageCacheQueue::sharedCache().diskCachePath()).isEmpty());
    // A refused connection is silent too.
    load(u"http://127.0.0.1:1/refused.png"_s, recorder);
    QCOMPARE(recorder->count(), 0);
}

void TestImages::onlyWebAddressesAreFetched_data()
{
    QTest::addColumn<QString>("address");
    // FOLDER holds local.png; the bank's configuration names the address.
    QTest::newRow("local file") << u"file://FOLDER/local.png"_s;
    // QNetworkAccessManager can open data and file addresses as well, so the loader has to refuse
    // them by scheme. This one carries a complete picture within itself.
    QTest::newRow("data address") << QString(u"data:image/png;base64,"_s + QString::fromLatin1(png(Qt::blue).toBase64()));
    QTest::newRow("no scheme") << u"FOLDER/local.png"_s;
}

void TestImages::onlyWebAddressesAreFetched()
{
    QFETCH(QString, address);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile local(folder.filePath(u"local.png"_s));
    QVERIFY(local.open(QIODevice::WriteOnly));
    // A real picture lies at the address, so silence means the loader refused it and not that the
    // file was missing or unreadable.
    local.write(png(Qt::green));
    local.close();
    auto recorder = std::make_shared<Recorder>();
    // The folder's path is known only at run time, so it replaces the FOLDER mark here; the data
    // address has no such mark and passes unchanged.
    load(address.replace(u"FOLDER"_s, folder.path()), recorder);
    QCOMPARE(recorder->count(), 0);
    QCOMPARE(ImageCacheQueue::sharedCache().memoryCacheCount(), 0);
}

// A few bytes that would decode to hundreds of megabytes.
void TestImages::outsizedPicturesAreDropped_data()
{
    QTest::addColumn<QByteArray>("body");
    // One bit per pixel keeps the test's own copy at 18 MB, and the even fill compresses to very
    // little. At four bytes per pixel the same picture would take 576 MB.
    QImage wide(12000, 12000, QImage::Format_Mono);
    wide.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    wide.save(&buffer, "PNG");
    QTest::newRow("picture of 12000 x 12000") << bytes;
    // A drawing states its size in text, so a very short body can ask for 100000 x 100000 pixels,
    // or 40 GB at four bytes each. It is sent as image/png like the other row.
    QTest::newRow("drawing of 100000 x 100000")
        << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='100000' height='100000'>"
                      "<rect width='100000' height='100000' fill='red'/></svg>");
}

void TestImages::outsizedPicturesAreDropped()
{
    QFETCH(QByteArray, body);
    m_server->route("/big.png", FixtureServer::Reply::make(200, body, "image/png"));
    auto recorder = std::make_shared<Recorder>();
    load(m_server->baseUrl() + u"/big.png"_s, recorder);
    // The delegate hears nothing, just as with a failed download, so it cannot tell the two apart.
    QCOMPARE(recorder->count(), 0);
}

QTEST_GUILESS_MAIN(TestImages)
#include "tst_images.moc"
