#pragma once

#include <QString>

// The sandbox's own certificate authority and its server certificate for
// 127.0.0.1 and localhost, made once in a folder (keys readable by the owner
// only); the server certificate is renewed when it nears its end.
class TlsMaterial final
{
public:
    // Creates what is missing below dir; false with error on failure.
    bool ensure(const QString& dir, QString* error);

    QString caCertificatePath() const { return m_ca; }
    QString serverCertificatePath() const { return m_cert; }
    QString serverKeyPath() const { return m_key; }

private:
    QString m_ca;
    QString m_caKey;
    QString m_cert;
    QString m_key;
};
