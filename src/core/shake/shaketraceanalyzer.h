#pragma once

#include "shakeevent.h"
#include "shaketrace.h"

#include <vector>

// Runs the app's shake detector over a recorded trace and lists its events.
// Where the trace does not say when the start sound plays, the sound is
// modelled as the app plays it: started at a recognised shake unless already
// playing, then playing for soundMs, with samples spaced intervalMs apart.
class ShakeTraceAnalyzer final
{
public:
    static constexpr double kSampleIntervalMs = 1000.0 / 15.0;

    static std::vector<ShakeEvent> analyse(const ShakeTrace& trace, int soundMs,
                                           double intervalMs = kSampleIntervalMs);
};
