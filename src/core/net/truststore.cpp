/*
 * Builds the TLS configuration by joining the system's roots with the deployment's PEM
 * certificates, and keeps the last result in a static local. sslConfiguration calls
 * extraCertificates only when the cache does not match and a path is set. A file that fails to
 * load leaves the system's roots in use after a line on the standard error.
 */
#include "core/net/truststore.h"

#include "core/common/deploymentconfig.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

// error may be null. It is written only on failure and not cleared on success, so a caller that
// tests it must pass in an empty string, as sslConfiguration does.
QList<QSslCertificate> TrustStore::extraCertificates(const QString& pemPath, QString* error)
{
    QFile f(pemPath);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read the CA certificates %1: %2").arg(pemPath, f.errorString());
        return {};
    }
    const QList<QSslCertificate> certs = QSslCertificate::fromData(f.readAll(), QSsl::Pem);
    if (certs.isEmpty() && error)
        *error = QStringLiteral("no PEM certificate in %1").arg(pemPath);
    return certs;
}

QSslConfiguration TrustStore::sslConfiguration()
{
    // The PEM file is read again only when its path or time stamp changes.
    struct Cached
    {
        QString path;
        QDateTime modified;
        QSslConfiguration config;
        // Marks that a result was stored. Without it an empty path and a null time would match the
        // fresh cache on the first call and return a configuration that was never set up.
        bool valid = false;
    };
    static Cached cached;
    const QString path = DeploymentConfig::current().caCertificates;
    const QDateTime modified = path.isEmpty() ? QDateTime() : QFileInfo(path).lastModified();
    if (cached.valid && cached.path == path && cached.modified == modified)
        return cached.config;

    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    if (!path.isEmpty()) {
        QString error;
        const QList<QSslCertificate> extra = extraCertificates(path, &error);
        if (!error.isEmpty()) {
            const QByteArray line = QStringLiteral("tumopay: %1\n").arg(error).toUtf8();
            fwrite(line.constData(), 1, size_t(line.size()), stderr);
        }
        // setCaCertificates replaces the whole list, so the system's roots have to be part of it.
        QList<QSslCertificate> all = QSslConfiguration::systemCaCertificates();
        all += extra;
        config.setCaCertificates(all);
    }
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // The result of a failed load is stored too, so its error is printed once per path and time
    // stamp and not for each request.
    cached = {path, modified, config, true};
    return config;
}
