/*
 * Lets QJsonDocument read the whole input and Node::fromJson() convert the resulting array or
 * object recursively. A reader error or a null document becomes a failure with offset and message.
 */
#include "core/tree/jsontreebuilder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

ParsedTree JsonTreeBuilder::parse(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || doc.isNull())
        return ParsedTree::failure(QStringLiteral("JSON error at offset %1: %2").arg(error.offset).arg(error.errorString()));
    if (doc.isArray())
        return ParsedTree::success(Node::fromJson(doc.array()));
    return ParsedTree::success(Node::fromJson(doc.object()));
}
