/*
 * Replays a recorded trace through a ShakeDetector, sample by sample, and gathers its signals as
 * one event list in order of arrival. The loop index is shared state: the sound query and the
 * signal handlers both read it by reference to know which sample is being processed.
 */
#include "shaketraceanalyzer.h"

#include "shakedetector.h"

#include <QObject>
#include <optional>

std::vector<ShakeEvent> ShakeTraceAnalyzer::analyse(const ShakeTrace& trace, int soundMs, double intervalMs)
{
    std::vector<ShakeEvent> events;
    ShakeDetector detector;
    size_t current = 0;
    std::optional<size_t> soundStart;

    // The sample that starts the sound does not count as playing. With soundMs 250 and intervalMs
    // 100, the two samples after it do, and the third, at 300 ms, does not.
    auto modelPlaying = [&]() {
        return soundStart && current > *soundStart
            && double(current - *soundStart) * intervalMs < double(soundMs);
    };

    if (trace.hasSoundColumn())
        detector.setStartSoundPlayingQuery([&]() { return trace.soundPlaying(current); });
    else
        detector.setStartSoundPlayingQuery(modelPlaying);

    QObject::connect(&detector, &ShakeDetector::shakeRecognised, &detector, [&](qint64 index) {
        events.push_back({ShakeEvent::Kind::Recognised, index});
        // A sound that still plays is not restarted.
        if (!modelPlaying())
            soundStart = current;
    });
    QObject::connect(&detector, &ShakeDetector::shakeEnded, &detector, [&](qint64 index) {
        events.push_back({ShakeEvent::Kind::Ended, index});
    });

    const auto& samples = trace.samples();
    for (current = 0; current < samples.size(); ++current)
        detector.addSample(samples[current]);
    return events;
}
