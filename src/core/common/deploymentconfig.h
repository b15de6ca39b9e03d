#pragma once

#include <QJsonObject>
#include <QString>

// The deployment: one JSON file naming the servers (the interface table
// "Urls" and the collection table "CollectUrls"), the shared signature key,
// the RSA modulus of the PIN block, extra trusted CA certificates and the
// usage-analytics collector. Keys are never built into the code: a value
// missing here makes the request that needs it fail with a clear message.
class DeploymentConfig final
{
public:
    // Reads FILE; on failure returns false and sets error. A relative
    // "caCertificates" path is made absolute against the file's folder.
    bool load(const QString& file, QString* error = nullptr);
    // The shipped default (interface layout, no keys).
    static DeploymentConfig shippedDefault();
    static QString shippedDefaultPath();

    // The process-wide deployment, set at start (tests may replace it).
    static DeploymentConfig& current();
    static void setCurrent(const DeploymentConfig& config);

    QJsonObject urls;          // "Urls"
    QJsonObject collectUrls;   // "CollectUrls"
    QString signKey;           // "signKey", 26 characters; never logged
    QString rsaModulus;        // "rsaModulus", 256 hex digits
    QString caCertificates;    // absolute path of a PEM file, or empty
    QString analyticsUrl;      // "analyticsUrl", optional
    QString appStoreUrl;       // "appStoreUrl": the application's store page, opened for an upgrade when the launch configuration names no address
    // "maxAnswerBytes": a server answer past this many bytes is not read on.
    static constexpr qint64 kDefaultMaxAnswerBytes = 16 * 1024 * 1024;
    static constexpr qint64 kMaxMaxAnswerBytes = qint64(1) << 32;
    qint64 maxAnswerBytes = kDefaultMaxAnswerBytes;
    QString appStoreReviewUrl; // "appStoreReviewUrl": the rating page when no launch configuration names one
    QString sourceFile;        // where it was read from
};
