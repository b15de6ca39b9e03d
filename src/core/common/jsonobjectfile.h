#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// A file that holds one JSON object, such as a configuration.
class JsonObjectFile final
{
public:
    // The object in file. On failure error (when given) is openMessage or
    // notObjectMessage, with the file for %1 and the reason for %2.
    static std::optional<QJsonObject> read(const QString& file, const QString& openMessage,
                                           const QString& notObjectMessage, QString* error);
};
