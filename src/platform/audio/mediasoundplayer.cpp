/*
 * Plays one sound through QMediaPlayer and mirrors the backend's asynchronous signals into an
 * atomic flag, which isPlaying() reads without touching the player. Reaching the end of the media
 * or an error clears the flag and emits the matching SoundPlayer signal.
 */
#include "mediasoundplayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>

MediaSoundPlayer::MediaSoundPlayer(const QUrl& source, QObject* parent)
    : SoundPlayer(parent)
    , m_output(std::make_unique<QAudioOutput>())
    , m_player(std::make_unique<QMediaPlayer>())
{
    m_player->setAudioOutput(m_output.get());
    m_player->setSource(source);
    connect(m_player.get(), &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        m_playing = state == QMediaPlayer::PlayingState;
    });
    connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia) {
            m_playing = false;
            Q_EMIT finished(true);
        }
    });
    connect(m_player.get(), &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& message) {
                m_playing = false;
                Q_EMIT decodeError(message);
            });
}

MediaSoundPlayer::~MediaSoundPlayer()
{
    m_player->stop();
}

void MediaSoundPlayer::play()
{
    // Playing from now on for whoever asks, before the backend says so.
    m_playing = true;
    m_player->setPosition(0);
    m_player->play();
}

void MediaSoundPlayer::stop()
{
    m_player->stop();
    m_playing = false;
}

bool MediaSoundPlayer::isPlaying() const
{
    return m_playing;
}

void MediaSoundPlayer::setNumberOfLoops(int loops)
{
    // QMediaPlayer counts total plays, the argument counts repeats: 0 gives 1 play, 2 gives 3.
    // Negatives count as 0, since -2 would otherwise become -1, the endless loop.
    m_player->setLoops(std::max(loops, 0) + 1);
}
