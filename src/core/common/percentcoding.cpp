/*
 * Escapes the four characters that would break a form body, and turns %XX escapes back into bytes.
 */
#include "core/common/percentcoding.h"

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

QString PercentCoding::encodeFormValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        // The percent sign itself must be escaped, or a literal "%41" would decode to "A".
        case u'%': out += u"%25"; break;
        case u'&': out += u"%26"; break;
        case u'=': out += u"%3D"; break;
        case u'+': out += u"%2B"; break;
        default: out += c;
        }
    }
    return out;
}

QByteArray PercentCoding::decode(const QByteArray& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        // Two more characters must follow, so a trailing "%4" is copied as it is.
        if (c == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text.at(i + 1));
            const int lo = hexValue(text.at(i + 2));
            if (hi >= 0 && lo >= 0) {
                // "%41" gives 4 * 16 + 1 = 65, the letter "A". Decoded bytes are not scanned
                // again: "%2541" becomes "%41".
                out.append(char(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}
