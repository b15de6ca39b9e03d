#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// One action of the collection's log: text values under fixed keys, kept in
// the order they were written, which is also the order they are sent in.
struct ClientActionRecord
{
    using Field = QPair<QString, QString>;
    QList<Field> fields;

    // The keys of a record as it is built, in order.
    static const QStringList& keys();

    QString value(const QString& key) const;
    // The text as XML can hold it: characters XML does not allow (control
    // characters, lone surrogates) become U+FFFD, the rest stays.
    static QString xmlText(const QString& text);
    bool operator==(const ClientActionRecord& other) const { return fields == other.fields; }
};
