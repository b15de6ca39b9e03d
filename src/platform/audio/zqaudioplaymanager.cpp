#include "zqaudioplaymanager.h"

#include "core/common/eventlog.h"
#include "core/shake/sounddurations.h"
#include "mediasoundplayer.h"
#include "platform/resources/resources.h"
#include "timedsoundplayer.h"
#include "vibration.h"
#include "zqaudioplaydelegate.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QPointer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

QMutex& settingsMutex()
{
    static QMutex mutex;
    return mutex;
}

QStringList& directories()
{
    static QStringList dirs = {u":/sounds"_s};
    return dirs;
}

// Read when a sound is loaded, so a change leaves already registered players as they are.
std::atomic<bool> g_forceSilent{false};

// Without an audio device the media backends never report playing, so the
// sound's length stands in for it.
bool hasAudioOutput()
{
    // The device list is queried once per process; devices plugged in or removed later do not
    // change the answer.
    static std::once_flag once;
    static bool present = false;
    std::call_once(once, []() {
        present = qEnvironmentVariable("TUMOPAY_AUDIO") != u"silent"_s && !QMediaDevices::audioOutputs().isEmpty();
    });
    return present;
}

// The length comes from durations.json in the folder where the sound was found; without a table or
// an entry for the name, the default is used and a warning logged.
int soundLengthMs(const QString& directory, const QString& name)
{
    if (const auto table = SoundDurations::load(directory + u"/durations.json"_s)) {
        if (const auto ms = table->durationMs(name))
            return *ms;
    }
    qWarning().noquote() << u"Sound: no length known for"_s << name << u"; assuming"_s
                         << SoundDurations::kDefaultStartSoundMs << u"ms"_s;
    return SoundDurations::kDefaultStartSoundMs;
}

} // namespace

ZQAudioPlayManager::ZQAudioPlayManager(QObject* parent)
    : QObject(parent)
{
    // The vibration hook must live on this (the UI) thread.
    Vibration::shared();
    m_worker = new QObject();
    m_worker->moveToThread(&m_thread);
    // The worker has no parent, as moveToThread() requires, so the end of its thread is what
    // deletes it.
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.setObjectName(u"ZQAudioPlayManager"_s);
    m_thread.start();
}

ZQAudioPlayManager::~ZQAudioPlayManager()
{
    // Players belong to the worker: they go there, before the worker ends.
    enqueue([this]() {
        // Takes the records out under the lock and destroys them after it is released, still on
        // the worker thread the players live on.
        std::vector<std::unique_ptr<ZQAudioPlayObj>> gone;
        {
            QMutexLocker locker(&conditionLock);
            gone.swap(playArray);
        }
    });
    waitForPendingOperations();
    m_thread.quit();
    m_thread.wait();
}

void ZQAudioPlayManager::setResourceDirectories(const QStringList& dirs)
{
    QMutexLocker locker(&settingsMutex());
    directories() = dirs;
}

QStringList ZQAudioPlayManager::resourceDirectories()
{
    QMutexLocker locker(&settingsMutex());
    return directories();
}

void ZQAudioPlayManager::setSilentPlayback(bool silent)
{
    g_forceSilent = silent;
}

void ZQAudioPlayManager::enqueue(std::function<void()> operation)
{
    QMetaObject::invokeMethod(m_worker, std::move(operation), Qt::QueuedConnection);
}

void ZQAudioPlayManager::waitForPendingOperations()
{
    // Blocking on the worker from the worker itself would deadlock.
    if (QThread::currentThread() == &m_thread)
        return;
    // The empty operation runs after those already queued, so its return means they are done.
    QMetaObject::invokeMethod(m_worker, []() {}, Qt::BlockingQueuedConnection);
}

// The caller must hold conditionLock; after unlocking, the pointer may be relied on only by code
// on the worker, where records are removed.
ZQAudioPlayObj* ZQAudioPlayManager::findLocked(const QString& name) const
{
    const auto it = std::find_if(playArray.begin(), playArray.end(),
                                 [&](const std::unique_ptr<ZQAudioPlayObj>& obj) { return obj->name() == name; });
    return it == playArray.end() ? nullptr : it->get();
}

std::unique_ptr<SoundPlayer> ZQAudioPlayManager::loadPlayer(const QString& name, QString* path) const
{
    // A resource name, never a path into the file system.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.startsWith(u'.'))
        return nullptr;
    for (const QString& dir : resourceDirectories()) {
        // Paths starting with ':' need the resource bundle, which is registered here if that has
        // not happened yet.
        if (dir.startsWith(u':') && Resources::bundlePath().isEmpty())
            Resources::registerBundle();
        const QString file = dir + u'/' + name;
        if (!QFileInfo(file).isFile())
            continue;
        *path = file;
        if (g_forceSilent || !hasAudioOutput())
            return std::make_unique<TimedSoundPlayer>(soundLengthMs(dir, name));
        // QFileInfo accepts ":/sounds/a.wav", but a URL needs the scheme, giving
        // "qrc:/sounds/a.wav".
        const QUrl url = file.startsWith(u':') ? QUrl(u"qrc"_s + file) : QUrl::fromLocalFile(file);
        return std::make_unique<MediaSoundPlayer>(url);
    }
    return nullptr;
}

void ZQAudioPlayManager::initAudio(const QString& name, QObject* delegate)
{
    // The listener may be destroyed before the worker gets here; the QPointer then reads null and
    // the sound is registered without one.
    QPointer<QObject> listener(delegate);
    enqueue([this, name, listener]() {
        {
            QMutexLocker locker(&conditionLock);
            if (findLocked(name))
                return;
        }
        // Only this worker changes the list, so loading can happen unlocked
        // and isPlaying() never waits for a file.
        QString path;
        std::unique_ptr<SoundPlayer> player = loadPlayer(name, &path);
        if (!player)
            return;
        if (QObject* target = listener.data()) {
            // With target as the context object, the call is queued to the target's thread and
            // dropped once the target is destroyed.
            connect(player.get(), &SoundPlayer::finished, target, [target, name](bool ok) {
                if (auto* d = dynamic_cast<ZQAudioPlayDelegate*>(target))
                    d->audioPlayerDidFinishPlaying(name, ok);
            });
            connect(player.get(), &SoundPlayer::decodeError, target, [target, name](const QString& message) {
                if (auto* d = dynamic_cast<ZQAudioPlayDelegate*>(target))
                    d->audioPlayerDecodeErrorDidOccur(name, message);
            });
        }
        auto record = std::make_unique<ZQAudioPlayObj>(name, std::move(player));
        QMutexLocker locker(&conditionLock);
        playArray.push_back(std::move(record));
    });
}

void ZQAudioPlayManager::startAudio(const QString& name)
{
    enqueue([this, name]() {
        ZQAudioPlayObj* obj = nullptr;
        {
            QMutexLocker locker(&conditionLock);
            obj = findLocked(name);
        }
        // A start while playing is ignored, so it neither restarts the sound nor vibrates again.
        if (!obj || obj->playEngin()->isPlaying())
            return;
        Vibration::vibrate();
        obj->playEngin()->play();
        EventLog::report(EventLog::Kind::Sound, u"播放声音 %1"_s.arg(name), {{u"sound"_s, name}});
    });
}

void ZQAudioPlayManager::stopAudio(const QString& name)
{
    enqueue([this, name]() {
        ZQAudioPlayObj* obj = nullptr;
        {
            QMutexLocker locker(&conditionLock);
            obj = findLocked(name);
        }
        if (obj)
            obj->playEngin()->stop();
    });
}

void ZQAudioPlayManager::removeAudio(const QString& name)
{
    enqueue([this, name]() {
        // Declared before the lock and emptied after the unlock, so the record's destructor, which
        // stops the player, does not hold up threads waiting in isPlaying().
        std::unique_ptr<ZQAudioPlayObj> gone;
        QMutexLocker locker(&conditionLock);
        const auto it = std::find_if(playArray.begin(), playArray.end(),
                                     [&](const std::unique_ptr<ZQAudioPlayObj>& obj) { return obj->name() == name; });
        if (it == playArray.end())
            return;
        gone = std::move(*it);
        playArray.erase(it);
        locker.unlock();
    });
}

void ZQAudioPlayManager::setPlayNumber(const QString& name, int playTimes)
{
    enqueue([this, name, playTimes]() {
        ZQAudioPlayObj* obj = nullptr;
        {
            QMutexLocker locker(&conditionLock);
            obj = findLocked(name);
        }
        if (obj)
            obj->playEngin()->setNumberOfLoops(playTimes);
    });
}

bool ZQAudioPlayManager::isPlaying(const QString& name) const
{
    QMutexLocker locker(&conditionLock);
    const ZQAudioPlayObj* obj = findLocked(name);
    return obj && obj->playEngin()->isPlaying();
}

ZQAudioPlayObj* ZQAudioPlayManager::findAudioPlayObjWithName(const QString& name) const
{
    QMutexLocker locker(&conditionLock);
    return findLocked(name);
}

QStringList ZQAudioPlayManager::registeredNames() const
{
    QMutexLocker locker(&conditionLock);
    QStringList names;
    for (const auto& obj : playArray)
        names << obj->name();
    return names;
}
