#pragma once

#include "accelerationsample.h"

#include <QObject>
#include <functional>
#include <optional>

// Turns a stream of accelerometer samples into "shake recognised" and "shake
// over" events by counting strong-movement and resting samples; it asks
// whether the start sound is playing, because resting samples during that
// sound are not counted.
class ShakeDetector final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShakeDetector)
public:
    // A difference on any axis above this is strong movement.
    static constexpr double kStrongDifference = 0.7;
    // Differences below this on all axes are rest.
    static constexpr double kRestDifference = 0.2;
    // Far below any sensor's resolution, far above a double's rounding of a
    // decimal difference.
    static constexpr double kRounding = 1e-9;
    // Strong samples that make a shake.
    static constexpr int kShakeSamples = 9;
    // Samples without strong movement after which a burst has died out.
    static constexpr int kQuietSamples = 9;
    // Resting samples that end a recognised shake.
    static constexpr int kRestSamples = 4;

    using SoundQuery = std::function<bool()>;

    explicit ShakeDetector(QObject* parent = nullptr);
    ~ShakeDetector() override;

    // Answers whether the start sound is playing right now; none means never.
    void setStartSoundPlayingQuery(SoundQuery query);

    // Feeds the next sample; emits at most one of the two signals.
    void addSample(const AccelerationSample& sample);

    // Back to the state of a new screen (no previous sample, counts 0).
    void reset();

    const std::optional<AccelerationSample>& oldAcceleration() const { return m_oldAcceleration; }
    int changeCout() const { return m_changeCout; }
    int normalCout() const { return m_normalCout; }
    int noticeCout() const { return m_noticeCout; }
    bool noticeFlag() const { return m_noticeFlag; }
    // 0-based number the next sample will get.
    qint64 nextSampleIndex() const { return m_nextIndex; }

Q_SIGNALS:
    // A shake was recognised at sample number index (0-based).
    void shakeRecognised(qint64 index);
    // The phone came to rest after a recognised shake, at sample index.
    void shakeEnded(qint64 index);

private:
    SoundQuery m_startSoundPlaying;
    std::optional<AccelerationSample> m_oldAcceleration;
    int m_changeCout = 0;
    int m_normalCout = 0;
    int m_noticeCout = 0;
    bool m_noticeFlag = false;
    qint64 m_nextIndex = 0;
};
