#pragma once

#include "sandbox/lib/session.h"

#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>

class SandboxClock;

// Cookie sessions in memory with an idle expiry: a session not seen for the
// idle time is gone, and reading or changing a live one renews it.
class SessionStore final
{
public:
    SessionStore(const SandboxClock& clock, int idleSeconds);

    Session create();
    // A copy of the live session (renewed), or nothing.
    std::optional<Session> get(const QString& id);
    // Runs change on the live session under the store's lock; false when
    // there is none. change must be quick.
    bool update(const QString& id, const std::function<void(Session&)>& change);
    void remove(const QString& id);
    // Ends at once, as an idle time would, every session that which picks;
    // returns how many ended.
    int expire(const std::function<bool(const Session&)>& which);
    void purge();
    std::size_t size() const;

private:
    bool alive(const Session& s, qint64 now) const;

    const SandboxClock& m_clock;
    const qint64 m_idleMs;
    mutable std::mutex m_mutex;
    std::unordered_map<QString, Session> m_sessions;
};
