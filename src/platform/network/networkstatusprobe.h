#pragma once

#include <QObject>
#include <QString>
#include <optional>

// Tells offline, Wi-Fi and mobile network apart: from the platform's network
// information where a backend loads, else from the simulator's setting
// (Wi-Fi until set). A setting made in the simulator or by automation wins
// over the platform's reading while it is set.
class NetworkStatusProbe final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NetworkStatusProbe)
public:
    enum Type { NoNetwork = 0, WiFi = 1, Mobile = 2 };
    Q_ENUM(Type)

    static NetworkStatusProbe& shared();

    // The network type now: 0 none, 1 Wi-Fi, 2 mobile.
    Type networkType() const;
    bool hasPlatformBackend() const { return m_platform; }

    void setSimulatedType(Type type);
    void clearSimulatedType();
    std::optional<Type> simulatedType() const { return m_simulated; }

    // "offline" / "wifi" / "mobile" (also "none", "wi-fi", "cellular", "0"-"2").
    static std::optional<Type> parseType(const QString& text);
    static QString typeName(Type type);

Q_SIGNALS:
    void networkTypeChanged(NetworkStatusProbe::Type type);

private:
    NetworkStatusProbe();
    Type platformType() const;
    void reportIfChanged();

    bool m_platform = false;
    std::optional<Type> m_simulated;
    Type m_reported = WiFi;
};
