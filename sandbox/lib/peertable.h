#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

// Open connections per peer address and in all, under the front's limits.
class PeerTable final
{
public:
    PeerTable(int maxTotal, int maxPerPeer) : m_maxTotal(maxTotal), m_maxPerPeer(maxPerPeer) {}

    enum class Admission { Admitted, PeerFull, ServerFull };
    // Counts a new connection of address unless a limit is reached; an
    // admitted one must be released once.
    Admission admit(const std::string& address);
    void release(const std::string& address);

    int total() const;
    int of(const std::string& address) const;
    // Past three quarters of the total: answers stop keeping connections alive.
    bool crowded() const;

private:
    const int m_maxTotal;
    const int m_maxPerPeer;
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, int> m_open;
    int m_total = 0;
};
