#pragma once

#include "soundplayer.h"

#include <QTimer>
#include <atomic>

// A sound on a machine without audio output: nothing is heard, but it is
// "playing" for the sound's length (times its plays), as on a phone, so that
// whatever waits for the sound behaves the same.
class TimedSoundPlayer final : public SoundPlayer
{
    Q_OBJECT
public:
    TimedSoundPlayer(int durationMs, QObject* parent = nullptr);

    void play() override;
    void stop() override;
    bool isPlaying() const override;
    void setNumberOfLoops(int loops) override;
    int durationMs() const { return m_durationMs; }
    // Milliseconds until the current play ends; 0 when not playing.
    qint64 remainingMs() const;

private:
    static qint64 nowMs();

    int m_durationMs;
    int m_loops = 0;
    QTimer m_timer;
    std::atomic<qint64> m_endsAtMs{0};
};
