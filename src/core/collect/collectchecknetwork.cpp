/*
 * Maps the plugged-in probe's number to a network type and signals when that type changes.
 * Plugging in a source and a platform notification both lead to startThread(), which compares a
 * fresh reading with the last one announced.
 */
#include "core/collect/collectchecknetwork.h"

CollectCheckNetwork& CollectCheckNetwork::shareCheckNetwork()
{
    static CollectCheckNetwork instance;
    return instance;
}

void CollectCheckNetwork::setStatusSource(StatusSource source)
{
    m_source = std::move(source);
    startThread();
}

// The enumerators have the same numbers as the readings, so 2 gives Mobile, while 7 or -1 gives
// NoNetwork.
CollectCheckNetwork::NetworkType CollectCheckNetwork::typeFromReading(int reading)
{
    switch (reading) {
    case WiFi:
        return WiFi;
    case Mobile:
        return Mobile;
    default:
        return NoNetwork;
    }
}

// Leaves the remembered type alone, so asking here does not swallow a later change signal.
CollectCheckNetwork::NetworkType CollectCheckNetwork::currentNetworkType() const
{
    return m_source ? typeFromReading(m_source()) : NoNetwork;
}

void CollectCheckNetwork::startThread()
{
    const NetworkType now = currentNetworkType();
    if (now == m_nNetworkType)
        return;
    // Stored before the signal, so that a slot calling back into startThread() finds no change and
    // does not signal again.
    m_nNetworkType = now;
    Q_EMIT networkTypeChanged(now);
}

void CollectCheckNetwork::reachabilityChanged()
{
    startThread();
}
