#include "shakedetector.h"

#include "core/common/eventlog.h"

#include <QPointer>
#include <cmath>

ShakeDetector::ShakeDetector(QObject* parent)
    : QObject(parent)
{
}

ShakeDetector::~ShakeDetector() = default;

void ShakeDetector::setStartSoundPlayingQuery(SoundQuery query)
{
    m_startSoundPlaying = std::move(query);
}

void ShakeDetector::reset()
{
    m_oldAcceleration.reset();
    m_changeCout = 0;
    m_normalCout = 0;
    m_noticeCout = 0;
    m_noticeFlag = false;
}

void ShakeDetector::addSample(const AccelerationSample& sample)
{
    const qint64 index = m_nextIndex++;
    if (!m_oldAcceleration) {
        m_changeCout = 0;
        m_oldAcceleration = sample;
        return;
    }

    const AccelerationSample& previous = *m_oldAcceleration;
    const double dx = std::fabs(sample.x - previous.x);
    const double dy = std::fabs(sample.y - previous.y);
    const double dz = std::fabs(sample.z - previous.z);

    // Strict comparisons: exactly 0.7 is not strong, exactly 0.2 is not rest.
    // Decimal readings are not exact in binary (-1.87 - -1.17 comes out a
    // hair above 0.7), so the limits carry a small allowance.
    const double strong = kStrongDifference + kRounding;
    const double rest = kRestDifference - kRounding;
    if (dx > strong || dy > strong || dz > strong) {
        ++m_changeCout;
        m_normalCout = 0;
        m_noticeCout = 0;
    } else {
        ++m_normalCout;
    }

    // Signal handlers may tear the owner down; stop touching members then.
    QPointer<ShakeDetector> alive(this);

    if (dx < rest && dy < rest && dz < rest) {
        // The start sound makes the phone buzz in the hand; resting samples
        // during it say nothing, and the previous sample stays.
        if (m_startSoundPlaying && m_startSoundPlaying())
            return;
        ++m_noticeCout;
        if (m_noticeFlag && m_noticeCout >= kRestSamples) {
            m_noticeCout = 0;
            m_noticeFlag = false;
            EventLog::report(EventLog::Kind::Shake, QStringLiteral("摇动结束"), {{QStringLiteral("sample"), double(index)}});
            Q_EMIT shakeEnded(index);
            if (!alive)
                return;
        }
    }

    if (m_normalCout >= kQuietSamples) {
        m_normalCout = 0;
        m_changeCout = 0;
        m_noticeCout = 0;
    }

    if (m_changeCout >= kShakeSamples) {
        m_normalCout = 0;
        m_changeCout = 0;
        m_noticeCout = 0;
        m_noticeFlag = true;
        EventLog::report(EventLog::Kind::Shake, QStringLiteral("摇一摇已识别"), {{QStringLiteral("sample"), double(index)}});
        Q_EMIT shakeRecognised(index);
        if (!alive)
            return;
    }

    m_oldAcceleration = sample;
}
