/*
 * Brings one state folder up as a serving bank and takes it down again. start() prepares keys,
 * database, editable files and TLS material, builds the in-memory stores, binds, serves, publishes
 * the address in client.json and server.json, and last starts the sweeper thread; stop() ends the
 * sweeper first and then the server. server.json links this process to the administration
 * commands, which read it through runningBaseUrl(). m_ctx holds what the parts share, and
 * m_sweepMutex guards m_stopping between stop() and the sweeper.
 */
#include "sandbox/lib/sandboxbank.h"

#include "sandbox/lib/clientdeployment.h"
#include "sandbox/lib/demodata.h"
#include "sandbox/lib/sandboxserver.h"
#include "sandbox/lib/securerandom.h"
#include "sandbox/lib/statefiles.h"
#include "sandbox/lib/tlsmaterial.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {
const QString kSignKeyAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-");
}

SandboxBank::SandboxBank(SandboxSettings settings)
{
    m_ctx.settings = std::move(settings);
    m_ctx.stateDir = QDir(m_ctx.settings.stateDir).absolutePath();
}

SandboxBank::~SandboxBank()
{
    stop();
}

QString SandboxBank::databasePath(const QString& stateDir) { return QDir(stateDir).filePath(QStringLiteral("sandbox.db")); }
QString SandboxBank::settingsPath(const QString& stateDir) { return QDir(stateDir).filePath(QStringLiteral("settings.json")); }
QString SandboxBank::serverInfoPath(const QString& stateDir) { return QDir(stateDir).filePath(QStringLiteral("server.json")); }
QString SandboxBank::clientConfigPath() const { return QDir(m_ctx.stateDir).filePath(QStringLiteral("client.json")); }

int SandboxBank::port() const
{
    return m_server ? m_server->port() : 0;
}

// Reuses the stored key or makes one. A stored key that is not 26 characters long stops the start
// and is not replaced: client.json files written earlier carry the key, and a new one would not
// match them.
bool SandboxBank::loadSignKey(QString* error)
{
    const QString dir = QDir(m_ctx.stateDir).filePath(QStringLiteral("keys"));
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString path = QDir(dir).filePath(QStringLiteral("sign.key"));
    QFile f(path);
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("cannot read %1").arg(path);
            return false;
        }
        // The file holds 27 bytes, the key and a newline; trimming brings it back to 26.
        m_signKey = f.readAll().trimmed();
        if (m_signKey.size() != 26) {
            if (error)
                *error = QStringLiteral("%1 does not hold a 26-character key").arg(path);
            return false;
        }
        return true;
    }
    m_signKey = SecureRandom::fromAlphabet(kSignKeyAlphabet, 26).toLatin1();
    // QSaveFile writes to a temporary file and renames it in commit(), so a broken write leaves no
    // half key. The permissions are narrowed before the key goes in.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(m_signKey + '\n');
    if (!out.commit()) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

// Shared by start() and the administration commands, so both work on a migrated database. With
// seeding on, an empty demoDataFile means the shipped data; a file that does not load fails the
// call although the database is already open.
bool SandboxBank::openDatabase(const SandboxSettings& settings, SandboxDatabase& db, QString* error)
{
    const QString dir = QDir(settings.stateDir).absolutePath();
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("cannot create the state folder %1").arg(dir);
        return false;
    }
    if (!db.open(databasePath(dir), error))
        return false;
    if (!settings.seedDemoData)
        return true;
    QJsonObject demo;
    if (settings.demoDataFile.isEmpty()) {
        demo = DemoData::shipped();
    } else if (!DemoData::load(settings.demoDataFile, &demo, error)) {
        return false;
    }
    SandboxClock clock;
    return DemoData::seedIfEmpty(db, demo, settings.passwordHashIterations, clock.nowMs(), error);
}

bool SandboxBank::start(QString* error)
{
    const SandboxSettings& s = m_ctx.settings;
    // Checked before anything is written, so a refused address leaves the state folder untouched.
    if (!SandboxServer::isLoopback(s.listenHost) && s.listenHost != QLatin1String("localhost")
        && !s.allowNonLoopbackListen) {
        if (error)
            *error = QStringLiteral("refusing to listen on %1: the sandbox serves loopback only unless "
                                    "--allow-remote is given")
                         .arg(s.listenHost);
        return false;
    }
    if (!QDir().mkpath(m_ctx.stateDir)) {
        if (error)
            *error = QStringLiteral("cannot create the state folder %1").arg(m_ctx.stateDir);
        return false;
    }
    if (!loadSignKey(error))
        return false;
    if (!m_ctx.pin.loadOrCreate(QDir(m_ctx.stateDir).filePath(QStringLiteral("keys/pin-rsa.pem")), error))
        return false;
    if (!openDatabase(s, m_ctx.db, error))
        return false;
    if (!StateFiles::ensure(m_ctx.stateDir, error))
        return false;
    const auto own = m_ctx.receive.ownBank();
    m_ctx.ownBankCode = own ? own->code : QString();

    QString cert, key;
    m_caPath.clear();
    if (s.tls) {
        TlsMaterial tls;
        if (!tls.ensure(QDir(m_ctx.stateDir).filePath(QStringLiteral("tls")), error))
            return false;
        cert = tls.serverCertificatePath();
        key = tls.serverKeyPath();
        m_caPath = tls.caCertificatePath();
    }

    m_ctx.sessions = std::make_unique<SessionStore>(m_ctx.clock, s.sessionIdleSeconds);
    m_ctx.signature = std::make_unique<SignatureChecker>(m_signKey, m_ctx.clock, s.signMaxAgeSeconds, s.signMaxSkewSeconds);
    // The cast comes before the multiplication, so the window in milliseconds is computed in 64
    // bits; 120 seconds become 120000.
    m_ctx.pairing = std::make_unique<PairingIndex>(s.pairingDistanceMeters, qint64(s.pairingTimeWindowSeconds) * 1000);
    const qint64 now = m_ctx.clock.nowMs();
    // The pairing index was just made empty, so announcements still live in the database are put
    // back.
    for (const AnnouncementRecord& a : m_ctx.receive.liveAnnouncements(now))
        m_ctx.pairing->insert({a.id, a.account.id, a.latitude, a.longitude, a.createdMs, a.expiresMs});

    m_server = std::make_unique<SandboxServer>(m_ctx);
    if (!m_server->bind(s.listenHost, s.listenPort, cert, key, error)) {
        // Without a server object port() gives 0, and stop() leaves alone a server.json that
        // another running bank on this folder may have written.
        m_server.reset();
        return false;
    }
    // A wildcard address can be listened on but is no address to connect to, so clients get the
    // loopback one.
    const QString host = s.listenHost == QLatin1String("0.0.0.0") || s.listenHost == QLatin1String("::")
        ? QStringLiteral("127.0.0.1")
        : s.listenHost;
    // An IPv6 host needs brackets in a URL: ::1 is written [::1], or its colons would run into the
    // port.
    const QString shownHost = host.contains(u':') ? u'[' + host + u']' : host;
    m_ctx.baseUrl = QStringLiteral("%1://%2:%3").arg(s.tls ? QStringLiteral("https") : QStringLiteral("http"), shownHost).arg(m_server->port());

    // The address is known once bound, and fixed before the first request.
    m_server->serve();
    const QJsonObject client =
        ClientDeployment::build(m_ctx.baseUrl, QString::fromLatin1(m_signKey), m_ctx.pin.modulusHex(), m_caPath);
    if (!ClientDeployment::write(clientConfigPath(), client, error)) {
        stop();
        return false;
    }
    QSaveFile info(serverInfoPath(m_ctx.stateDir));
    if (info.open(QIODevice::WriteOnly)) {
        info.write(QJsonDocument(QJsonObject{{QStringLiteral("baseUrl"), m_ctx.baseUrl},
                                             {QStringLiteral("caCertificates"), m_caPath},
                                             {QStringLiteral("pid"), double(QCoreApplication::applicationPid())}})
                       .toJson());
        info.commit();
    }

    {
        // An earlier stop() may have left the flag set; the new thread would end at once if it
        // were not cleared first.
        std::lock_guard lock(m_sweepMutex);
        m_stopping = false;
    }
    m_sweeper = std::thread([this] {
        std::unique_lock lock(m_sweepMutex);
        while (!m_stopping) {
            m_sweepWake.wait_for(lock, std::chrono::seconds(1));
            if (m_stopping)
                break;
            // The sweep runs without the lock, so stop() can set the flag meanwhile. Its
            // notification is then missed, but the loop test sees the flag.
            lock.unlock();
            sweep();
            lock.lock();
        }
    });
    return true;
}

void SandboxBank::sweep()
{
    const qint64 now = m_ctx.clock.nowMs();
    m_ctx.orders.expireDue(now);
    if (m_ctx.pairing)
        m_ctx.pairing->purgeExpired(now);
    if (m_ctx.sessions)
        m_ctx.sessions->purge();
}

// Can be called repeatedly and after a start() that failed halfway: the sweeper and the server are
// taken down only if they exist.
void SandboxBank::stop()
{
    {
        std::lock_guard lock(m_sweepMutex);
        m_stopping = true;
    }
    m_sweepWake.notify_all();
    if (m_sweeper.joinable())
        m_sweeper.join();
    if (m_server) {
        m_server->stop();
        m_server.reset();
        QFile::remove(serverInfoPath(m_ctx.stateDir));
    }
}

// A missing or unreadable file gives an empty address, which callJson takes as no running bank;
// caPath comes back empty without TLS.
QString SandboxBank::runningBaseUrl(const QString& stateDir, QString* caPath)
{
    QFile f(serverInfoPath(stateDir));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    if (caPath)
        *caPath = o.value(QStringLiteral("caCertificates")).toString();
    return o.value(QStringLiteral("baseUrl")).toString();
}
