#pragma once

#include "sandbox/lib/bankcontext.h"
#include "sandbox/lib/sandboxsettings.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class SandboxServer;

// One running sandbox bank over a state folder: on first start it makes the
// signature key, the RSA key pair (and with TLS its CA and certificate), the
// database with the demo data and the editable files; on every start it
// rebuilds the pairing index, serves, writes client.json and sweeps expired
// orders, announcements and sessions once a second.
class SandboxBank final
{
public:
    explicit SandboxBank(SandboxSettings settings);
    ~SandboxBank();
    SandboxBank(const SandboxBank&) = delete;
    SandboxBank& operator=(const SandboxBank&) = delete;

    bool start(QString* error);
    void stop();

    int port() const;
    QString baseUrl() const { return m_ctx.baseUrl; }
    QString clientConfigPath() const;
    QString caCertificatePath() const { return m_caPath; }
    QString signKey() const { return QString::fromLatin1(m_signKey); }
    BankContext& context() { return m_ctx; }

    // One sweep now (the background sweeper does the same every second).
    void sweep();

    // Paths inside a state folder.
    static QString databasePath(const QString& stateDir);
    static QString settingsPath(const QString& stateDir);
    static QString serverInfoPath(const QString& stateDir);
    // Where the running bank of a state folder answers, from its server.json.
    static QString runningBaseUrl(const QString& stateDir, QString* caPath = nullptr);

    // Opens the database (creating and seeding it) without serving, for the
    // administration commands.
    static bool openDatabase(const SandboxSettings& settings, SandboxDatabase& db, QString* error);

private:
    bool loadSignKey(QString* error);

    BankContext m_ctx;
    std::unique_ptr<SandboxServer> m_server;
    QByteArray m_signKey;
    QString m_caPath;
    std::thread m_sweeper;
    std::mutex m_sweepMutex;
    std::condition_variable m_sweepWake;
    bool m_stopping = false;
};
