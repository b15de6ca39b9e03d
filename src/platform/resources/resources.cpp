/*
 * Finds the compiled resource file and hands it to Qt's resource system, remembering in one
 * process-wide string which file is registered. The search without arguments walks the candidate
 * paths and passes each one that exists to the overload that registers; the path queries read the
 * same string.
 */
#include "platform/resources/resources.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QResource>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {
QString& registeredPath()
{
    static QString path;
    return path;
}
} // namespace

namespace Resources {

QStringList candidatePaths()
{
    QStringList paths;
    const QString env = qEnvironmentVariable("TUMOPAY_RCC");
    if (!env.isEmpty())
        paths << env;
    if (QCoreApplication::instance())
        paths << QCoreApplication::applicationDirPath() + u"/tumopay.rcc"_s;
    paths << QStringLiteral(TUMOPAY_BUILD_DIR "/resources/tumopay.rcc");
    return paths;
}

bool registerBundle(const QString& path)
{
    // Made absolute so that one file reached by a relative and by a full path counts as the same
    // bundle.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (registeredPath() == absolute)
        return true;
    if (!QFileInfo(absolute).isReadable() || !QResource::registerResource(absolute)) {
        qWarning().noquote() << u"Resources: cannot register bundle"_s << absolute;
        return false;
    }
    // The old bundle goes only after the new one has registered, so a failed switch leaves the
    // earlier one in use.
    if (!registeredPath().isEmpty())
        QResource::unregisterResource(registeredPath());
    registeredPath() = absolute;
    return true;
}

bool registerBundle()
{
    if (!registeredPath().isEmpty())
        return true;
    // Looking costs file system calls; pictures ask on every load.
    static bool tried = false;
    if (tried)
        return false;
    // Set before the search, so a search that finds nothing is not repeated either.
    tried = true;
    for (const QString& candidate : candidatePaths()) {
        if (QFileInfo::exists(candidate) && registerBundle(candidate))
            return true;
    }
    qWarning().noquote() << u"Resources: no tumopay.rcc found in"_s << candidatePaths().join(u", "_s);
    return false;
}

QString bundlePath() { return registeredPath(); }

QString resourcePath()
{
    registerBundle();
    if (!registeredPath().isEmpty())
        return QFileInfo(registeredPath()).absolutePath();
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

} // namespace Resources
