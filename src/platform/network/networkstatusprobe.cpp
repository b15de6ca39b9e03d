/*
 * Answers which kind of network is in use, taking a simulated type first, then the platform's
 * report, and Wi-Fi when the platform has no backend. Platform signals and the simulator's setters
 * all lead to reportIfChanged, which compares the answer with the last one reported and logs and
 * signals only a difference.
 */
#include "networkstatusprobe.h"

#include "core/common/eventlog.h"
#include "core/net/networkaccess.h"

#include <QNetworkInformation>

using namespace Qt::StringLiterals;

NetworkStatusProbe& NetworkStatusProbe::shared()
{
    // Never deleted, which the check handed to NetworkAccess relies on, since it captures this
    // pointer.
    static NetworkStatusProbe* probe = new NetworkStatusProbe();
    return *probe;
}

// The starting type is recorded without a signal. In the reachability check an empty optional
// compares unequal to NoNetwork, so requests pass when nothing is simulated.
NetworkStatusProbe::NetworkStatusProbe()
{
    m_platform = QNetworkInformation::loadDefaultBackend() && QNetworkInformation::instance();
    if (m_platform) {
        QNetworkInformation* info = QNetworkInformation::instance();
        connect(info, &QNetworkInformation::reachabilityChanged, this, &NetworkStatusProbe::reportIfChanged);
        connect(info, &QNetworkInformation::transportMediumChanged, this, &NetworkStatusProbe::reportIfChanged);
    }
    m_reported = networkType();
    // Only the simulator's explicit "offline" holds requests back: a desktop
    // without internet still reaches a bank on this machine.
    NetworkAccess::setReachabilityCheck([this] { return m_simulated != NoNetwork; });
}

NetworkStatusProbe::Type NetworkStatusProbe::platformType() const
{
    const QNetworkInformation* info = QNetworkInformation::instance();
    if (!info)
        return NoNetwork;
    // Unknown counts as offline; local, site and online reachability all count as connected.
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Unknown:
    case QNetworkInformation::Reachability::Disconnected:
        return NoNetwork;
    default:
        break;
    }
    // Everything but cellular is shown as Wi-Fi, a wired connection included.
    return info->transportMedium() == QNetworkInformation::TransportMedium::Cellular ? Mobile : WiFi;
}

NetworkStatusProbe::Type NetworkStatusProbe::networkType() const
{
    if (m_simulated)
        return *m_simulated;
    return m_platform ? platformType() : WiFi;
}

void NetworkStatusProbe::setSimulatedType(Type type)
{
    m_simulated = type;
    reportIfChanged();
}

void NetworkStatusProbe::clearSimulatedType()
{
    // The answer falls back to the platform, and a signal follows only if that differs from the
    // simulated type.
    m_simulated.reset();
    reportIfChanged();
}

std::optional<NetworkStatusProbe::Type> NetworkStatusProbe::parseType(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == u"offline"_s || t == u"none"_s || t == u"0"_s)
        return NoNetwork;
    if (t == u"wifi"_s || t == u"wi-fi"_s || t == u"1"_s)
        return WiFi;
    if (t == u"mobile"_s || t == u"cellular"_s || t == u"2"_s)
        return Mobile;
    // Unrecognised text gives no value, which keeps it distinct from "offline".
    return std::nullopt;
}

QString NetworkStatusProbe::typeName(Type type)
{
    switch (type) {
    case NoNetwork:
        return u"offline"_s;
    case WiFi:
        return u"wifi"_s;
    case Mobile:
        return u"mobile"_s;
    }
    return {};
}

void NetworkStatusProbe::reportIfChanged()
{
    const Type now = networkType();
    // One change of network may raise both platform signals; a second call that finds the same
    // type ends here.
    if (now == m_reported)
        return;
    m_reported = now;
    // Indexed by the type's number, so the order must follow the enum's values.
    static const QString names[] = {u"无网络"_s, u"Wi-Fi"_s, u"移动网络 4G"_s};
    EventLog::report(EventLog::Kind::Network, u"网络: %1"_s.arg(names[int(now)]), {{u"type"_s, typeName(now)}});
    Q_EMIT networkTypeChanged(now);
}
