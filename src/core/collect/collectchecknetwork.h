#pragma once

#include <QObject>
#include <functional>

// Tells whether the device is on Wi-Fi, on a mobile network or offline, for
// the collection, from the network-status probe the program plugs in; the
// type is evaluated anew whenever the platform reports a change.
class CollectCheckNetwork final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CollectCheckNetwork)
public:
    enum NetworkType { NoNetwork = 0, WiFi = 1, Mobile = 2 };

    static CollectCheckNetwork& shareCheckNetwork();

    // The platform's reading: 0 none, 1 Wi-Fi, 2 mobile, anything else
    // unreadable (none). Without a source the type is none.
    using StatusSource = std::function<int()>;
    void setStatusSource(StatusSource source);

    // Sets up a fresh reading of the network status and evaluates it.
    void startThread();
    // The network type now, read afresh.
    NetworkType currentNetworkType() const;
    // The platform's network-change notification.
    void reachabilityChanged();

    // The type from a reading (none for anything unreadable).
    static NetworkType typeFromReading(int reading);

Q_SIGNALS:
    void networkTypeChanged(int type);

private:
    CollectCheckNetwork() = default;
    StatusSource m_source;
    NetworkType m_nNetworkType = NoNetwork;
};
