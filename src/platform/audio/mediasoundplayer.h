/*
 * Declares the SoundPlayer whose playing state follows a media player's signals.
 */
#pragma once

#include "soundplayer.h"

#include <QUrl>
#include <atomic>
#include <memory>

class QAudioOutput;
class QMediaPlayer;

// A sound played through the platform's media player and audio output.
class MediaSoundPlayer final : public SoundPlayer
{
    Q_OBJECT
public:
    explicit MediaSoundPlayer(const QUrl& source, QObject* parent = nullptr);
    ~MediaSoundPlayer() override;

    void play() override;
    void stop() override;
    bool isPlaying() const override;
    void setNumberOfLoops(int loops) override;

private:
    // Declared before m_player so that it is destroyed after the player that uses it, members
    // being destroyed in reverse order.
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
    std::atomic<bool> m_playing{false};
};
