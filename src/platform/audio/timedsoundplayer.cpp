/*
 * Stands in for playback with a clock: play() stores the moment the sound would end and starts a
 * timer that then emits finished(true), while isPlaying() compares the atomic end time with the
 * clock. stop() clears both, so no finished signal follows.
 */
#include "timedsoundplayer.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <limits>

TimedSoundPlayer::TimedSoundPlayer(int durationMs, QObject* parent)
    : SoundPlayer(parent)
    , m_durationMs(std::max(durationMs, 0))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this]() {
        m_endsAtMs = 0;
        Q_EMIT finished(true);
    });
}

qint64 TimedSoundPlayer::nowMs()
{
    return QDeadlineTimer::current(Qt::PreciseTimer).deadline();
}

void TimedSoundPlayer::play()
{
    // 1500 ms with 2 repeats gives 1500 * 3 = 4500; 64 bits keep the product from overflowing.
    const qint64 length = qint64(m_durationMs) * (m_loops + 1);
    m_endsAtMs = nowMs() + length;
    m_timer.start(int(std::min<qint64>(length, std::numeric_limits<int>::max())));
}

void TimedSoundPlayer::stop()
{
    m_timer.stop();
    m_endsAtMs = 0;
}

bool TimedSoundPlayer::isPlaying() const
{
    return nowMs() < m_endsAtMs.load();
}

qint64 TimedSoundPlayer::remainingMs() const
{
    return std::max<qint64>(0, m_endsAtMs.load() - nowMs());
}

void TimedSoundPlayer::setNumberOfLoops(int loops)
{
    m_loops = std::max(loops, 0);
}
