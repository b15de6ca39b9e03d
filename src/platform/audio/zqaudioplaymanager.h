#pragma once

#include "zqaudioplayobj.h"

#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <functional>
#include <memory>
#include <vector>

// The sounds one screen has used, loaded once and played without blocking
// the caller: registration, start, stop, removal and repeats run on one
// background worker, one at a time and in the order issued, under the lock;
// isPlaying() and findAudioPlayObjWithName() answer at once.
class ZQAudioPlayManager final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZQAudioPlayManager)
public:
    explicit ZQAudioPlayManager(QObject* parent = nullptr);
    ~ZQAudioPlayManager() override;

    // Registers the sound unless one of that name is: the resource file is
    // loaded into a player whose finish and decode-error events go to
    // delegate (a QObject implementing ZQAudioPlayDelegate, or null). A
    // missing file registers nothing.
    void initAudio(const QString& name, QObject* delegate);
    // Vibrates once and starts the sound, if registered and not playing.
    void startAudio(const QString& name);
    void stopAudio(const QString& name);
    void removeAudio(const QString& name);
    // How many times the sound repeats after its first play.
    void setPlayNumber(const QString& name, int playTimes);

    // True if the sound is registered and playing; may lag a just-issued start.
    bool isPlaying(const QString& name) const;
    // The record of exactly that name, or null; valid until it is removed.
    ZQAudioPlayObj* findAudioPlayObjWithName(const QString& name) const;
    QStringList registeredNames() const;

    // Blocks until every operation issued so far has run (tests, shutdown).
    void waitForPendingOperations();

    // Folders searched for sound files, in order (default ":/sounds").
    static void setResourceDirectories(const QStringList& directories);
    static QStringList resourceDirectories();
    // Forces the silent, timed player even where audio output exists.
    static void setSilentPlayback(bool silent);

private:
    void enqueue(std::function<void()> operation);
    ZQAudioPlayObj* findLocked(const QString& name) const;
    std::unique_ptr<SoundPlayer> loadPlayer(const QString& name, QString* path) const;

    QThread m_thread;
    QObject* m_worker = nullptr;   // lives on m_thread; deleted when it ends
    mutable QMutex conditionLock;
    std::vector<std::unique_ptr<ZQAudioPlayObj>> playArray;
};
