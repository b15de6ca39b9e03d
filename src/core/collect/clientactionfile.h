#pragma once

#include "core/collect/clientactionrecord.h"

#include <QList>
#include <QString>
#include <optional>

// The collection's action log on disk: an XML property list holding one
// array of records (dictionaries of strings), oldest first. It is always
// replaced whole and atomically, so a crash leaves the old list or the new
// one, never a part.
class ClientActionFile final
{
public:
    explicit ClientActionFile(QString path) : m_path(std::move(path)) {}

    QString path() const { return m_path; }
    bool exists() const;
    // The records; a missing or unreadable file reads as an empty list.
    QList<ClientActionRecord> read() const;
    // Replaces the file with these records; false (and the old file kept)
    // when it cannot be written.
    bool write(const QList<ClientActionRecord>& records) const;

    // The property-list text of these records, and back.
    static QByteArray serialize(const QList<ClientActionRecord>& records);
    static std::optional<QList<ClientActionRecord>> parse(const QByteArray& bytes);

private:
    QString m_path;
};
