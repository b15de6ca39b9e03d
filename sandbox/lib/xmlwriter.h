#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QXmlStreamWriter;

// Writes one UTF-8 XML answer: elements and text elements, escaped, closed
// in order by finish(). The envelope form opens Data with errCode and errMsg
// and leaves responseBody open for the interface's fields.
class XmlWriter final
{
public:
    XmlWriter();
    ~XmlWriter();
    XmlWriter(XmlWriter&&) noexcept;
    XmlWriter& operator=(XmlWriter&&) noexcept;

    static XmlWriter envelope(const QString& errCode, const QString& errMsg = QString());

    XmlWriter& begin(const QString& name);
    XmlWriter& end();
    XmlWriter& text(const QString& name, const QString& value);
    // Closes every open element and returns the document.
    QByteArray finish();

private:
    struct State;
    std::unique_ptr<State> d;
};
