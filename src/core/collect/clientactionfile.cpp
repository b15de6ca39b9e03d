/*
 * Stores a list of action records as an XML property list and reads it back. The member write()
 * turns records into bytes through serialize() and swaps the file in one step, while read() feeds
 * the file's bytes to parse(). The format is strict: parse() rejects the whole text at the first
 * unexpected element, and read() then yields an empty list. The object holds just the path, so
 * each call goes to the disk afresh.
 */
#include "core/collect/clientactionfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

// Needed beside read(), whose empty list does not tell a missing file from an empty log.
bool ClientActionFile::exists() const
{
    return QFileInfo::exists(m_path);
}

// Fields go out in list order and duplicates are kept, so parse() gives back the same sequence.
// Both keys and values pass through xmlText() first, as a single control character would make the
// file unparsable.
QByteArray ClientActionFile::serialize(const QList<ClientActionRecord>& records)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    // The line breaks and indents this adds between elements do no harm on reading, because
    // readNextStartElement() skips them.
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument(u"1.0"_s);
    w.writeStartElement(u"plist"_s);
    w.writeAttribute(u"version"_s, u"1.0"_s);
    w.writeStartElement(u"array"_s);
    for (const ClientActionRecord& r : records) {
        w.writeStartElement(u"dict"_s);
        for (const ClientActionRecord::Field& f : r.fields) {
            w.writeTextElement(u"key"_s, ClientActionRecord::xmlText(f.first));
            w.writeTextElement(u"string"_s, ClientActionRecord::xmlText(f.second));
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

namespace {
// Reads one <dict> of <key>/<string> pairs; the reader stands on its start.
bool readDict(QXmlStreamReader& r, ClientActionRecord* record)
{
    // readElementText() leaves the reader on the closing tag, so each round starts at the next
    // sibling. The loop ends at </dict> or on an error, which the last line tells apart. An empty
    // <dict> gives a record without fields.
    while (r.readNextStartElement()) {
        if (r.name() != u"key"_s)
            return false;
        const QString key = r.readElementText();
        // A key directly followed by </dict> fails here, as no start element comes after it.
        if (r.hasError() || !r.readNextStartElement() || r.name() != u"string"_s)
            return false;
        const QString value = r.readElementText();
        if (r.hasError())
            return false;
        record->fields.append({key, value});
    }
    return !r.hasError();
}
} // namespace

std::optional<QList<ClientActionRecord>> ClientActionFile::parse(const QByteArray& bytes)
{
    QXmlStreamReader r(bytes);
    if (!r.readNextStartElement() || r.name() != u"plist"_s)
        return std::nullopt;
    if (!r.readNextStartElement() || r.name() != u"array"_s)
        return std::nullopt;
    QList<ClientActionRecord> records;
    while (r.readNextStartElement()) {
        if (r.name() != u"dict"_s)
            return std::nullopt;
        ClientActionRecord record;
        if (!readDict(r, &record))
            return std::nullopt;
        records.append(record);
    }
    // The loop above also stops on broken XML. Text cut off after the third </dict> would
    // otherwise pass for a complete list of three records.
    if (r.hasError())
        return std::nullopt;
    // Nothing but the end may follow the array.
    while (!r.atEnd() && !r.hasError())
        if (r.readNext() == QXmlStreamReader::StartElement)
            return std::nullopt;
    if (r.hasError())
        return std::nullopt;
    return records;
}

QList<ClientActionRecord> ClientActionFile::read() const
{
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Malformed content is treated like a missing file, so a caller cannot tell the two apart.
    return parse(f.readAll()).value_or(QList<ClientActionRecord>());
}

bool ClientActionFile::write(const QList<ClientActionRecord>& records) const
{
    // QSaveFile writes to a temporary file and renames it over the target in commit(). Leaving
    // before that keeps the old content.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = serialize(records);
    // A short write, as on a full disk, must not reach commit().
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}
