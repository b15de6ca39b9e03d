/*
 * Adds the adjustable offset to the system time; a zero offset gives real time.
 */
#include "sandbox/lib/sandboxclock.h"

#include <QDateTime>

qint64 SandboxClock::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch() + m_offsetMs.load();
}
