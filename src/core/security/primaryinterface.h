#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The hardware address of the device's primary network interface, the one
// the device identifiers are made from.
//
// The primary interface is chosen the same way every time: the interface of
// the default IPv4 route in /proc/net/route (lowest metric, the first listed
// on a tie) if it has a usable hardware address; otherwise the first
// interface in name order that is not the loopback and has one. A usable
// hardware address is six bytes, not all zero. The interface list is Qt's
// (QNetworkInterface), the index check is if_nametoindex.
//
// Under the simulator the address is the current profile's own (see
// Profile::hardwareAddress), so that two profiles on one machine are two
// phones; the machine's is read only when asked for.
class PrimaryInterface final
{
public:
    enum class Source { Profile, Machine };
    static void setSource(Source source);
    static Source source();

    struct Candidate
    {
        QString name;
        QByteArray hardwareAddress;   // raw bytes
        bool loopback = false;
    };

    // The name of the primary interface among `candidates`, given the text of
    // /proc/net/route; empty when none qualifies.
    static QString choose(const QByteArray& routeTable, const QList<Candidate>& candidates);

    // The six address bytes of the primary interface (the profile's under
    // Source::Profile), or nothing after one diagnostic line on the console.
    static std::optional<QByteArray> hardwareAddress();

    // The address as "%02X:%02X:%02X:%02X:%02X:%02X" (17 characters), or a
    // null text when there is none.
    static QString hardwareAddressText();

    // Tests replace the system lookup; an empty function restores it.
    static void setSourceForTesting(std::function<std::optional<QByteArray>()> source);
};
