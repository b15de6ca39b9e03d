#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The arguments of the text-cipher commands: "--key K" of at least 24 bytes
// and one positional value.
struct DesKeyArguments
{
    QByteArray key;
    QString value;

    // Parses the arguments of command, whose value the usage line calls
    // valueName; nothing once the usage or key error has been printed.
    static std::optional<DesKeyArguments> parse(const QString& command, const QString& valueName,
                                                const QStringList& args);
};
