/*
 * Reads a whole file, parses it as JSON and returns its top-level object, or fills in the caller's
 * message template.
 */
#include "core/common/jsonobjectfile.h"

#include <QFile>
#include <QJsonDocument>

std::optional<QJsonObject> JsonObjectFile::read(const QString& file, const QString& openMessage,
                                                const QString& notObjectMessage, QString* error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = openMessage.arg(file, f.errorString());
        return std::nullopt;
    }
    QJsonParseError pe{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    // False for a parse error and also for valid JSON of another kind, such as an array.
    if (!doc.isObject()) {
        if (error)
            *error = notObjectMessage.arg(file, pe.errorString());
        return std::nullopt;
    }
    return doc.object();
}
