/*
 * Keeps sessions in a map under one mutex and lets them lapse by the idle time measured on the
 * given clock. Lapsed entries are dropped when get or update meets them, and in bulk by purge.
 * create and get hand out copies, so a later change reaches the stored session only through
 * update.
 */
#include "sandbox/lib/sessionstore.h"

#include "sandbox/lib/sandboxclock.h"
#include "sandbox/lib/securerandom.h"

SessionStore::SessionStore(const SandboxClock& clock, int idleSeconds)
    : m_clock(clock), m_idleMs(qint64(idleSeconds) * 1000)
{
}

// With 600 idle seconds, a session last seen 599999 ms ago is alive and one seen 600000 ms ago is
// not.
bool SessionStore::alive(const Session& s, qint64 now) const
{
    return now - s.lastSeenMs < m_idleMs;
}

Session SessionStore::create()
{
    Session s;
    // 24 random bytes give 48 hex characters, long enough that no check for a clash is made.
    s.id = SecureRandom::hex(24);
    s.lastSeenMs = m_clock.nowMs();
    std::lock_guard lock(m_mutex);
    m_sessions[s.id] = s;
    return s;
}

std::optional<Session> SessionStore::get(const QString& id)
{
    if (id.isEmpty())
        return std::nullopt;
    const qint64 now = m_clock.nowMs();
    std::lock_guard lock(m_mutex);
    const auto it = m_sessions.find(id);
    if (it == m_sessions.end())
        return std::nullopt;
    if (!alive(it->second, now)) {
        m_sessions.erase(it);
        return std::nullopt;
    }
    it->second.lastSeenMs = now;
    return it->second;
}

bool SessionStore::update(const QString& id, const std::function<void(Session&)>& change)
{
    if (id.isEmpty())
        return false;
    const qint64 now = m_clock.nowMs();
    std::lock_guard lock(m_mutex);
    const auto it = m_sessions.find(id);
    if (it == m_sessions.end())
        return false;
    if (!alive(it->second, now)) {
        m_sessions.erase(it);
        return false;
    }
    it->second.lastSeenMs = now;
    // The mutex is held and not recursive, so change must not call back into this store.
    change(it->second);
    return true;
}

void SessionStore::remove(const QString& id)
{
    std::lock_guard lock(m_mutex);
    m_sessions.erase(id);
}

int SessionStore::expire(const std::function<bool(const Session&)>& which)
{
    std::lock_guard lock(m_mutex);
    int ended = 0;
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (which(it->second)) {
            it = m_sessions.erase(it);
            ++ended;
        } else {
            ++it;
        }
    }
    return ended;
}

void SessionStore::purge()
{
    const qint64 now = m_clock.nowMs();
    std::lock_guard lock(m_mutex);
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (alive(it->second, now))
            ++it;
        else
            it = m_sessions.erase(it);
    }
}

// Counts lapsed sessions too, until something drops them.
std::size_t SessionStore::size() const
{
    std::lock_guard lock(m_mutex);
    return m_sessions.size();
}
