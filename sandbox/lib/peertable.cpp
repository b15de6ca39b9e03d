/*
 * Keeps a count of open connections for each peer address and one overall total, both changed
 * under the same mutex so they stay in step. An address whose last connection is released loses
 * its entry, so the map holds no idle peers.
 */
#include "sandbox/lib/peertable.h"

PeerTable::Admission PeerTable::admit(const std::string& address)
{
    std::lock_guard lock(m_mutex);
    if (m_total >= m_maxTotal)
        return Admission::ServerFull;
    int& n = m_open[address];
    if (n >= m_maxPerPeer)
        return Admission::PeerFull;
    ++n;
    ++m_total;
    return Admission::Admitted;
}

void PeerTable::release(const std::string& address)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_open.find(address);
    if (it == m_open.end())
        return;
    --m_total;
    if (--it->second <= 0)
        m_open.erase(it);
}

int PeerTable::total() const
{
    std::lock_guard lock(m_mutex);
    return m_total;
}

int PeerTable::of(const std::string& address) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_open.find(address);
    return it == m_open.end() ? 0 : it->second;
}

// With a limit of 10 this turns true at 8 connections, as 32 >= 30.
bool PeerTable::crowded() const
{
    std::lock_guard lock(m_mutex);
    return m_total * 4 >= m_maxTotal * 3;
}
