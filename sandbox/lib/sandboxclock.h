#pragma once

#include <QtGlobal>
#include <atomic>

// The server's notion of now, in milliseconds since 1970 (UTC). Tests move
// it forward instead of sleeping through expiry windows.
class SandboxClock final
{
public:
    qint64 nowMs() const;
    void advanceMs(qint64 ms) { m_offsetMs.fetch_add(ms); }
    void setOffsetMs(qint64 ms) { m_offsetMs.store(ms); }

private:
    std::atomic<qint64> m_offsetMs{0};
};
