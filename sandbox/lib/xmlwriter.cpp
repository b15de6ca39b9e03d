/*
 * Builds an XML document in a memory buffer. depth counts the elements opened by begin() and not
 * yet closed, so end() at zero does nothing and finish() can close what is left; after envelope()
 * that is responseBody and then Data. Element names go to the writer as given, while text values
 * pass through xmlSafe() first.
 */
#include "sandbox/lib/xmlwriter.h"

#include <QXmlStreamWriter>

struct XmlWriter::State
{
    // The writer keeps the buffer's address, so buffer is declared before it, and moving an
    // XmlWriter moves only the pointer to this State.
    QByteArray buffer;
    QXmlStreamWriter writer{&buffer};
    int depth = 0;
};

namespace {
// Characters XML 1.0 cannot carry are dropped rather than sent broken.
QString xmlSafe(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r')
            continue;
        if (u == 0xFFFE || u == 0xFFFF)
            continue;
        out.append(c);
    }
    return out;
}
} // namespace

XmlWriter::XmlWriter() : d(std::make_unique<State>())
{
    d->writer.writeStartDocument(QStringLiteral("1.0"));
}

// Defaulted here, where State is complete, as unique_ptr needs for deleting it.
XmlWriter::~XmlWriter() = default;
XmlWriter::XmlWriter(XmlWriter&&) noexcept = default;
XmlWriter& XmlWriter::operator=(XmlWriter&&) noexcept = default;

XmlWriter XmlWriter::envelope(const QString& errCode, const QString& errMsg)
{
    XmlWriter w;
    w.begin(QStringLiteral("Data"));
    w.text(QStringLiteral("errCode"), errCode);
    w.text(QStringLiteral("errMsg"), errMsg);
    w.begin(QStringLiteral("responseBody"));
    return w;
}

XmlWriter& XmlWriter::begin(const QString& name)
{
    d->writer.writeStartElement(name);
    ++d->depth;
    return *this;
}

XmlWriter& XmlWriter::end()
{
    if (d->depth > 0) {
        d->writer.writeEndElement();
        --d->depth;
    }
    return *this;
}

XmlWriter& XmlWriter::text(const QString& name, const QString& value)
{
    d->writer.writeStartElement(name);
    // An explicit empty text keeps the element as a start and end tag pair.
    d->writer.writeCharacters(xmlSafe(value));
    d->writer.writeEndElement();
    return *this;
}

QByteArray XmlWriter::finish()
{
    while (d->depth > 0)
        end();
    d->writer.writeEndDocument();
    return d->buffer;
}
