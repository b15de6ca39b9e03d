#pragma once

#include <QtGlobal>

// The process-wide pseudo-random generator, seeded from the clock on first
// use; for non-secret draws only (the random device-identifier digits), and
// used from the main thread.
class ProcessRandom final
{
public:
    // The next draw, 0 to 2^31 - 1.
    static quint32 next();
    // Restarts the sequence from the given seed (tests, reproducible runs).
    static void seed(quint32 value);
};
