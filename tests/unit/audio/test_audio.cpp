// The sound manager: registration and playback on its worker in issue
// order, no restart while playing, silence for unknown names, and a playing
// state for the sound's length where no audio output exists.
#include "platform/audio/timedsoundplayer.h"
#include "platform/audio/vibration.h"
#include "platform/audio/zqaudioplaydelegate.h"
#include "platform/audio/zqaudioplaymanager.h"
#include "platform/resources/resources.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// Records the player events a screen would get.
class Listener final : public QObject, public ZQAudioPlayDelegate
{
public:
    // Asks for the current thread inside the callback, because a test reading the listener later
    // is back on its own thread. Tests wait on finished; when the call arrives on the main thread,
    // it has returned before the waiting test looks again, so both flags are set by then.
    void audioPlayerDidFinishPlaying(const QString& name, bool successfully) override
    {
        finished << name;
        onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        ok = successfully;
    }
    QStringList finished;
    bool onMainThread = false;
    bool ok = false;
};

} // namespace

// Each test issues operations on a manager, waits for its worker, then looks at the records and
// players from the main thread. Resource folders, silent playback and the vibration handler are
// set statically for the whole run, so a test that changes one must put it back.
class TestAudio : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void registration_data();
    void registration();
    void operationsRunInIssueOrder_data();
    void operationsRunInIssueOrder();
    void noRestartWhilePlaying();
    void stopThenStartAgain();
    void playsForTheSoundsLength();
    void repeatsLengthenThePlay();
    void listenerHearsTheEnd();
    void destroyedWithWorkPending();
    void shippedSounds_data();
    void shippedSounds();

private:
    // Filled once by initTestCase and shared by all tests, which only read from it.
    QTemporaryDir m_dir;
    // Replaced before each test, so records and playing sounds do not carry over.
    std::unique_ptr<ZQAudioPlayManager> m_manager;
    // Renewed along with the manager, so each count starts at zero.
    std::unique_ptr<QSignalSpy> m_vibrations;
};

void TestAudio::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The content need not decode: the timed player goes by the lengths table, and registration
    // only needs a file of that name.
    for (const char* name : {"short.mp3", "long.mp3", "other.mp3", "unlisted.mp3"}) {
        QFile f(m_dir.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("ID3 not really audio");
    }
    QFile durations(m_dir.filePath(u"durations.json"_s));
    QVERIFY(durations.open(QIODevice::WriteOnly));
    // Lengths are in milliseconds. 120 is short enough to wait out, while 60000 cannot run out
    // during a test, so "still playing" checks do not depend on timing. unlisted.mp3 has no entry,
    // which playsForTheSoundsLength relies on.
    durations.write(QJsonDocument(QJsonObject{{u"short.mp3"_s, 120}, {u"long.mp3"_s, 60000}, {u"other.mp3"_s, 60000}})
                        .toJson());
    // Closing flushes the table to disk before a manager can look for it; the sound files above
    // are closed by their destructors.
    durations.close();
    ZQAudioPlayManager::setResourceDirectories({m_dir.path()});
    // No audio device in the test run: the timed player stands in.
    ZQAudioPlayManager::setSilentPlayback(true);
    // The window shake is not what these tests look at.
    Vibration::shared().setHandler([] {});
}

// Runs before each test function and each data row. The new manager is built before the assignment
// destroys the previous one, so two exist for a moment; the old one is gone before the new spy
// attaches.
void TestAudio::init()
{
    m_manager = std::make_unique<ZQAudioPlayManager>();
    m_vibrations = std::make_unique<QSignalSpy>(&Vibration::shared(), &Vibration::vibrated);
}

// The last manager goes first, so none is left using the temporary folder when the setting returns
// to the bundle's folder.
void TestAudio::cleanupTestCase()
{
    m_manager.reset();
    ZQAudioPlayManager::setResourceDirectories({u":/sounds"_s});
}

// Qt Test calls this after initTestCase, so m_dir already holds its files when the absolute path
// row is built.
void TestAudio::registration_data()
{
    QTest::addColumn<QStringList>("names");        // registered in this order
    QTest::addColumn<QStringList>("registered");   // the records afterwards

    QTest::newRow("one sound") << QStringList{u"short.mp3"_s} << QStringList{u"short.mp3"_s};
    QTest::newRow("same name twice keeps one record")
        << QStringList{u"short.mp3"_s, u"long.mp3"_s, u"short.mp3"_s} << QStringList{u"short.mp3"_s, u"long.mp3"_s};
    QTest::newRow("missing file registers nothing") << QStringList{u"absent.mp3"_s, u"long.mp3"_s}
                                                    << QStringList{u"long.mp3"_s};
    // The absolute path names a file that does exist, so it must be refused for its form and not
    // because nothing is found. The empty name is refused too.
    QTest::newRow("a path is not a resource name")
        << QStringList{u"../short.mp3"_s, m_dir.filePath(u"short.mp3"_s), u".hidden"_s, u""_s} << QStringList{};
    // On a file system that ignores case, SHORT.MP3 would open short.mp3, so finding a file is not
    // enough to pass this row.
    QTest::newRow("names are exact") << QStringList{u"SHORT.MP3"_s, u"short"_s} << QStringList{};
}

// The list is compared in order: short, long, short must leave short, long, with the repeated name
// keeping its first place.
void TestAudio::registration()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, registered);

    for (const QString& name : names)
        m_manager->initAudio(name, nullptr);
    // Records are made on the worker, so looking before this wait could find none yet.
    m_manager->waitForPendingOperations();
    QCOMPARE(m_manager->registeredNames(), registered);
    for (const QString& name : registered) {
        const ZQAudioPlayObj* obj = m_manager->findAudioPlayObjWithName(name);
        QVERIFY(obj);
        QCOMPARE(obj->name(), name);
        // Also holds for the row that registers short.mp3 twice: the second registration does not
        // raise the count.
        QCOMPARE(obj->playCount(), 1);
        QVERIFY(!m_manager->isPlaying(name));
    }
    // Looking up an unknown name gives null, and asking whether it plays gives false, with no
    // record made on the way.
    QVERIFY(!m_manager->findAudioPlayObjWithName(u"never.mp3"_s));
    QVERIFY(!m_manager->isPlaying(u"never.mp3"_s));
}

void TestAudio::operationsRunInIssueOrder_data()
{
    QTest::addColumn<QStringList>("operations");   // "init X", "start X", "stop X", "remove X"
    QTest::addColumn<QStringList>("playing");      // sounds playing afterwards
    // One for each start that really begins a sound; starts that find no record add nothing.
    QTest::addColumn<int>("vibrations");

    QTest::newRow("start right after registering") << QStringList{u"init long.mp3"_s, u"start long.mp3"_s}
                                                   << QStringList{u"long.mp3"_s} << 1;
    // The name is looked up when the start runs, so a registration queued after it does not bring
    // the start back.
    QTest::newRow("start before registering does nothing")
        << QStringList{u"start long.mp3"_s, u"init long.mp3"_s} << QStringList{} << 0;
    QTest::newRow("unknown name is silent") << QStringList{u"init long.mp3"_s, u"start other.mp3"_s}
                                            << QStringList{} << 0;
    QTest::newRow("missing file is silent") << QStringList{u"init absent.mp3"_s, u"start absent.mp3"_s}
                                            << QStringList{} << 0;
    // The first start gives one vibration, the removal ends that sound, and the new record starts
    // afresh for a second, hence 2 with one sound left playing.
    QTest::newRow("removed, registered again, started")
        << QStringList{u"init long.mp3"_s, u"start long.mp3"_s, u"remove long.mp3"_s, u"init long.mp3"_s,
                       u"start long.mp3"_s}
        << QStringList{u"long.mp3"_s} << 2;
    QTest::newRow("removal stops the sound") << QStringList{u"init long.mp3"_s, u"start long.mp3"_s,
                                                            u"remove long.mp3"_s}
                                             << QStringList{} << 1;
    QTest::newRow("two sounds at once") << QStringList{u"init long.mp3"_s, u"init other.mp3"_s, u"start long.mp3"_s,
                                                       u"start other.mp3"_s}
                                        << QStringList{u"long.mp3"_s, u"other.mp3"_s} << 2;
    QTest::newRow("stop, then start") << QStringList{u"init long.mp3"_s, u"start long.mp3"_s, u"stop long.mp3"_s,
                                                     u"start long.mp3"_s}
                                      << QStringList{u"long.mp3"_s} << 2;
}

void TestAudio::operationsRunInIssueOrder()
{
    QFETCH(QStringList, operations);
    QFETCH(QStringList, playing);
    QFETCH(int, vibrations);

    // Issued back to back, without waiting: only the worker's order counts.
    for (const QString& op : operations) {
        // "start long.mp3" splits into the verb "start" and the name "long.mp3"; the name takes
        // everything after the first space.
        const QString verb = op.section(u' ', 0, 0);
        const QString name = op.section(u' ', 1);
        if (verb == u"init"_s)
            m_manager->initAudio(name, nullptr);
        else if (verb == u"start"_s)
            m_manager->startAudio(name);
        else if (verb == u"stop"_s)
            m_manager->stopAudio(name);
        else if (verb == u"remove"_s)
            m_manager->removeAudio(name);
    }
    m_manager->waitForPendingOperations();
    QStringList nowPlaying;
    // The result follows this fixed order and not the order of the starts, so the expected lists
    // must name long.mp3 before other.mp3.
    for (const QString& name : {u"long.mp3"_s, u"other.mp3"_s, u"absent.mp3"_s}) {
        if (m_manager->isPlaying(name))
            nowPlaying << name;
    }
    QCOMPARE(nowPlaying, playing);
    // Retries with the event loop running, so vibrations delivered through it after the worker has
    // finished are still counted.
    QTRY_COMPARE(m_vibrations->size(), vibrations);
}

void TestAudio::noRestartWhilePlaying()
{
    m_manager->initAudio(u"long.mp3"_s, nullptr);
    m_manager->startAudio(u"long.mp3"_s);
    m_manager->waitForPendingOperations();
    // The cast succeeds only under the silent playback set in initTestCase. The pointer is used
    // again after the second registration, so the test also relies on that registration keeping
    // the same player.
    auto* player = dynamic_cast<TimedSoundPlayer*>(m_manager->findAudioPlayObjWithName(u"long.mp3"_s)->playEngin());
    QVERIFY(player);
    const qint64 before = player->remainingMs();
    // Lets the remaining time fall measurably: from about 60000 to about 59970. A restart would
    // put it back near 60000, above the value taken before.
    QTest::qWait(30);
    m_manager->initAudio(u"long.mp3"_s, nullptr);
    m_manager->startAudio(u"long.mp3"_s);
    m_manager->waitForPendingOperations();
    // Not started over: the play still ends when it would have.
    QVERIFY(player->remainingMs() < before);
    QTRY_COMPARE(m_vibrations->size(), 1);
    // Leaves time for a second vibration to show up; the wait above would end at the first one and
    // miss it.
    QTest::qWait(20);
    QCOMPARE(m_vibrations->size(), 1);
}

// Checks that a stop takes hold once the worker reaches it; the row "stop, then start" covers a
// start that follows.
void TestAudio::stopThenStartAgain()
{
    m_manager->initAudio(u"long.mp3"_s, nullptr);
    m_manager->startAudio(u"long.mp3"_s);
    m_manager->waitForPendingOperations();
    QVERIFY(m_manager->isPlaying(u"long.mp3"_s));
    m_manager->stopAudio(u"long.mp3"_s);
    m_manager->waitForPendingOperations();
    QVERIFY(!m_manager->isPlaying(u"long.mp3"_s));
    // Stopping an unknown sound is harmless.
    m_manager->stopAudio(u"never.mp3"_s);
    // Without this wait the stop for the unknown name might not run before the test ends.
    m_manager->waitForPendingOperations();
}

void TestAudio::playsForTheSoundsLength()
{
    m_manager->initAudio(u"short.mp3"_s, nullptr);
    m_manager->startAudio(u"short.mp3"_s);
    m_manager->waitForPendingOperations();
    auto* player = dynamic_cast<TimedSoundPlayer*>(m_manager->findAudioPlayObjWithName(u"short.mp3"_s)->playEngin());
    QVERIFY(player);
    QCOMPARE(player->durationMs(), 120);
    QVERIFY(player->remainingMs() <= 120);
    // The sound must end by itself, with no stop issued; the retry's default limit of five seconds
    // is far above 120 ms.
    QTRY_VERIFY(!m_manager->isPlaying(u"short.mp3"_s));

    // A sound missing from the lengths table still plays for a while.
    m_manager->initAudio(u"unlisted.mp3"_s, nullptr);
    m_manager->waitForPendingOperations();
    auto* unlisted =
        dynamic_cast<TimedSoundPlayer*>(m_manager->findAudioPlayObjWithName(u"unlisted.mp3"_s)->playEngin());
    QVERIFY(unlisted);
    // Only a positive length is asked for, so the fallback value can change without touching this
    // test.
    QVERIFY(unlisted->durationMs() > 0);
}

void TestAudio::repeatsLengthenThePlay()
{
    m_manager->initAudio(u"long.mp3"_s, nullptr);
    // Counts the repeats after the first play, so 2 means three plays, and it is issued before the
    // start so that the start sees it.
    m_manager->setPlayNumber(u"long.mp3"_s, 2);
    m_manager->startAudio(u"long.mp3"_s);
    m_manager->waitForPendingOperations();
    auto* player = dynamic_cast<TimedSoundPlayer*>(m_manager->findAudioPlayObjWithName(u"long.mp3"_s)->playEngin());
    QVERIFY(player);
    // The first play and two repeats.
    QVERIFY(player->remainingMs() > 2 * 60000);
    // Three plays last 180000 ms. With the lower bound of 120000, two plays would fail, while up
    // to a minute of delay before this line still passes.
    QVERIFY(player->remainingMs() <= 3 * 60000);
}

// The manager outlives this local listener, so the test waits for the end event before it returns.
void TestAudio::listenerHearsTheEnd()
{
    Listener listener;
    m_manager->initAudio(u"short.mp3"_s, &listener);
    m_manager->startAudio(u"short.mp3"_s);
    // Comparing the whole list asks for exactly one event at that moment, under the registered
    // name.
    QTRY_COMPARE(listener.finished, QStringList{u"short.mp3"_s});
    QVERIFY(listener.onMainThread);
    QVERIFY(listener.ok);
}

// There is nothing to compare: the test passes if every destructor returns without a crash or a
// hang. Repeating it lets the worker be caught at different points in the four queued operations.
void TestAudio::destroyedWithWorkPending()
{
    for (int i = 0; i < 20; ++i) {
        auto manager = std::make_unique<ZQAudioPlayManager>();
        manager->initAudio(u"long.mp3"_s, nullptr);
        manager->startAudio(u"long.mp3"_s);
        manager->removeAudio(u"long.mp3"_s);
        manager->initAudio(u"short.mp3"_s, nullptr);
    }
}

void TestAudio::shippedSounds_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("start") << u"tumo_audio_start.mp3"_s;
    QTest::newRow("end") << u"tumo_audio_end.mp3"_s;
}

void TestAudio::shippedSounds()
{
    QFETCH(QString, name);
    // Without a bundle there is nothing to check, so the row is skipped and not failed.
    if (!Resources::registerBundle())
        QSKIP("no resource bundle built");
    ZQAudioPlayManager::setResourceDirectories({u":/sounds"_s});
    auto manager = std::make_unique<ZQAudioPlayManager>();
    manager->initAudio(name, nullptr);
    manager->waitForPendingOperations();
    // Restored before the first check, because a failing QVERIFY returns at once and would leave
    // later tests on the bundle's folder. The wait above must come first, since the registration
    // needs the bundle's folder.
    ZQAudioPlayManager::setResourceDirectories({m_dir.path()});
    const ZQAudioPlayObj* obj = manager->findAudioPlayObjWithName(name);
    QVERIFY(obj);
    auto* player = dynamic_cast<TimedSoundPlayer*>(obj->playEngin());
    QVERIFY(player);
    // Its length comes from the bundle's table, not a guess.
    QFile table(u":/sounds/durations.json"_s);
    QVERIFY(table.open(QIODevice::ReadOnly));
    // A name missing from the table reads as 0 here, while an unlisted sound gets a positive
    // length, so a shipped sound without an entry fails.
    QCOMPARE(player->durationMs(), QJsonDocument::fromJson(table.readAll()).object().value(name).toInt());
}

// Supplies the application object that Listener asks for its thread and the event loop that the
// retrying checks run on.
QTEST_MAIN(TestAudio)
#include "test_audio.moc"
