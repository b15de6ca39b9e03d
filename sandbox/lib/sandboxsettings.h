#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// Every tunable of the sandbox bank: where it listens, the pairing and order
// windows, session, one-time-password and signature limits. Read from a JSON
// settings file (keys as the member names); absent keys keep the defaults.
struct SandboxSettings
{
    QString stateDir;
    QString listenHost = QStringLiteral("127.0.0.1");
    int listenPort = 8470;           // 0 picks a free port
    bool tls = false;
    bool sandboxMode = true;         // SMS outbox, picture-code peek, admin reads
    bool allowNonLoopbackListen = false;
    bool logRequests = true;
    bool seedDemoData = true;        // fill an empty database with the demo customers
    QString demoDataFile;            // empty: the demo data shipped with the program
    int threads = 48;                // workers answering requests; connections wait for data without one

    // The HTTP front against slow, idle and many peers.
    int listenBacklog = 1024;        // connections the kernel queues before they are accepted
    int maxConnections = 4000;       // open at once (also bounded by the open-file limit)
    int maxConnectionsPerPeer = 64;  // open at once from one address
    int requestDeadlineSeconds = 5;  // for the whole head and body of a request, from its first byte
    int keepAliveIdleSeconds = 5;    // a kept-alive connection waits this long for the next request
    int keepAliveMaxRequests = 100;  // requests on one connection before it closes
    int maxQueuedRequests = 256;     // waiting for a worker; more are answered 503 at once

    // Pairing and orders.
    double pairingDistanceMeters = 1000.0;
    int pairingTimeWindowSeconds = 15;
    int announcementTtlSeconds = 120;
    int orderAnswerTimeoutSeconds = 120;
    int orderConfirmTimeoutSeconds = 300;
    int payeeListSeconds = 600;
    bool acceptZeroPosition = false;

    // Login, sessions and one-time passwords.
    int sessionIdleSeconds = 600;
    int otpValiditySeconds = 120;
    int otpResendSeconds = 60;
    int otpMaxAttempts = 5;
    int loginMaxFailures = 5;
    int loginLockSeconds = 1800;
    int passwordHashIterations = 100000;

    // Signature time stamps: accepted when they lie within this age of the
    // server's clock (the client stamps with the server time it read at
    // launch, which does not advance) and at most this far ahead of it.
    int signMaxAgeSeconds = 43200;
    int signMaxSkewSeconds = 300;

    // Money.
    qint64 transferLimitFen = 5000000;
    int withdrawMaxFailures = 3;
    int historyPageSize = 10;

    QJsonObject toJson() const;
    // Applies the keys of o over this; returns an error text for a key whose
    // value has the wrong type or is out of range.
    std::optional<QString> apply(const QJsonObject& o);
    // Reads a settings file over the defaults.
    static std::optional<SandboxSettings> load(const QString& file, QString* error);
    bool save(const QString& file, QString* error) const;

private:
    std::optional<QString> applyAll(const QJsonObject& o);
};
