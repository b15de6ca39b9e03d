/*
 * Turns action records into the XML text of a batch, passing each value through cdata() so that
 * markup in it stays plain text.
 */
#include "core/collect/clientactionxml.h"

using namespace Qt::StringLiterals;

QString ClientActionXml::cdata(const QString& value)
{
    QString escaped = ClientActionRecord::xmlText(value);
    // For example "a]]>b" becomes "<![CDATA[a]]]]><![CDATA[>b]]>", which a parser reads as "a]]"
    // and ">b", joined again to the original.
    escaped.replace(u"]]>"_s, u"]]]]><![CDATA[>"_s);
    return u"<![CDATA["_s + escaped + u"]]>"_s;
}

QString ClientActionXml::build(const QList<ClientActionRecord>& records)
{
    QString xml = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Data>\n"_s;
    for (const ClientActionRecord& r : records) {
        xml += u"<Element>\n"_s;
        // The key becomes the element name unescaped, so it must be a valid XML name, as those in
        // ClientActionRecord::keys() are.
        for (const ClientActionRecord::Field& f : r.fields)
            xml += u'<' + f.first + u'>' + cdata(f.second) + u"</"_s + f.first + u">\n"_s;
        xml += u"</Element>\n"_s;
    }
    xml += u"</Data>"_s;
    return xml;
}
