#pragma once

#include <QString>

// The time since the process started, and marks along the start-up printed
// with it on standard error when tumopay runs with --trace-startup. A
// launcher that wants its own moment as the start passes it as
// TUMOPAY_LAUNCH_T0_NS (CLOCK_MONOTONIC nanoseconds); otherwise the
// system's start time of the process counts (to 10 ms).
class StartupTrace final
{
public:
    static void enable();
    static bool isEnabled();
    static void mark(const QString& what);
    static double sinceProcessStartMs();
};
