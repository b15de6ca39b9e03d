#pragma once

#include <QJsonObject>
#include <QString>

// The client's deployment configuration pointing at this server: the
// interface table ("Urls"), the collection table ("CollectUrls"), the
// signature key, the RSA modulus, the CA to trust under TLS and the
// analytics collector.
class ClientDeployment final
{
public:
    // baseUrl: scheme, host and port, without a trailing "/".
    static QJsonObject build(const QString& baseUrl, const QString& signKey, const QString& modulusHex,
                             const QString& caCertificatePath);
    static bool write(const QString& file, const QJsonObject& o, QString* error);
    // Every server interface of the table.
    static QStringList serverInterfaces();
};
