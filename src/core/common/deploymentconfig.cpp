/*
 * Reads the deployment settings from a JSON file into a plain value object and holds the one
 * instance the process shares. load() takes the fields over, checks the answer limit and resolves
 * the certificate path. current() loads the shipped default on first use unless setCurrent() has
 * already supplied a configuration.
 */
#include "core/common/deploymentconfig.h"

#include "core/common/jsonobjectfile.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

bool DeploymentConfig::load(const QString& file, QString* error)
{
    const auto read = JsonObjectFile::read(file, QStringLiteral("cannot open deployment configuration %1: %2"),
                                           QStringLiteral("deployment configuration %1 is not a JSON object: %2"),
                                           error);
    // No field has been touched yet, so a file that cannot be read leaves the object as it was.
    if (!read)
        return false;
    const QJsonObject& o = *read;
    urls = o.value(QStringLiteral("Urls")).toObject();
    collectUrls = o.value(QStringLiteral("CollectUrls")).toObject();
    signKey = o.value(QStringLiteral("signKey")).toString();
    rsaModulus = o.value(QStringLiteral("rsaModulus")).toString();
    analyticsUrl = o.value(QStringLiteral("analyticsUrl")).toString();
    appStoreReviewUrl = o.value(QStringLiteral("appStoreReviewUrl")).toString();
    appStoreUrl = o.value(QStringLiteral("appStoreUrl")).toString();
    caCertificates = o.value(QStringLiteral("caCertificates")).toString();
    // Set back first, so that loading into a used object does not keep the limit of an earlier
    // file.
    maxAnswerBytes = kDefaultMaxAnswerBytes;
    const QJsonValue limit = o.value(QStringLiteral("maxAnswerBytes"));
    if (!limit.isUndefined()) {
        // Range-checked as a double first: a huge value must not overflow the conversion.
        const double v = limit.toDouble(-1);
        // A value that is no number reads as -1 and fails the range. So 0, 1.5, null and the text
        // "100" are refused, while 4294967296, the upper bound itself, is accepted.
        if (!limit.isDouble() || !(v >= 1 && v <= double(kMaxMaxAnswerBytes)) || v != std::floor(v)) {
            if (error)
                *error = QStringLiteral("deployment configuration %1: \"maxAnswerBytes\" must be a whole number "
                                        "from 1 to %2")
                             .arg(file)
                             .arg(kMaxMaxAnswerBytes);
            return false;
        }
        maxAnswerBytes = qint64(v);
    }
    // An empty path must stay empty: joined to the folder it would name the folder itself.
    if (!caCertificates.isEmpty() && QFileInfo(caCertificates).isRelative())
        caCertificates = QFileInfo(file).absoluteDir().filePath(caCertificates);
    sourceFile = QFileInfo(file).absoluteFilePath();
    return true;
}

QString DeploymentConfig::shippedDefaultPath()
{
    return QStringLiteral(":/config/deployment.json");
}

DeploymentConfig DeploymentConfig::shippedDefault()
{
    DeploymentConfig c;
    // The embedded resource is tried first, and the copy in the source tree only when that does
    // not load.
    if (!c.load(shippedDefaultPath()))
        c.load(QStringLiteral(TUMOPAY_SOURCE_DIR "/resources/config/deployment.json"));
    return c;
}

namespace {
DeploymentConfig*& instance()
{
    static DeploymentConfig* c = nullptr;
    return c;
}
} // namespace

DeploymentConfig& DeploymentConfig::current()
{
    if (!instance())
        instance() = new DeploymentConfig(shippedDefault());
    return *instance();
}

void DeploymentConfig::setCurrent(const DeploymentConfig& config)
{
    // An existing instance is assigned in place, not replaced, so references handed out by
    // current() stay valid and see the new values.
    if (!instance())
        instance() = new DeploymentConfig(config);
    else
        *instance() = config;
}
