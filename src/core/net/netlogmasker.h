#pragma once

#include "core/tree/node.h"

#include <QString>

// Hides secrets in request log lines: the values of fields named "password"
// or "rsaPin", and of any field whose name contains "password" or "pin" in
// any case, are written as asterisks in bodies, answers and trees.
class NetLogMasker final
{
public:
    static bool isSecretName(const QString& name);
    static QString maskBody(const QString& body);
    // Inside answer text: XML elements (whatever form their text takes),
    // JSON members and name=value pairs with a secret name.
    static QString maskText(const QString& text);
    static Node maskTree(const Node& tree);
    static QString mask() { return QStringLiteral("******"); }
};
