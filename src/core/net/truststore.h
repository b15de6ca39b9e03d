#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

// The certificates a server may chain to: the system's roots plus the CA
// certificates named by the deployment ("caCertificates", a PEM file).
// Verification itself is never relaxed.
class TrustStore final
{
public:
    // The TLS configuration for requests of the current deployment.
    static QSslConfiguration sslConfiguration();
    // The deployment's extra CAs; an unreadable or empty file gives none and
    // sets error.
    static QList<QSslCertificate> extraCertificates(const QString& pemPath, QString* error);
};
