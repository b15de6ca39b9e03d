/*
 * Normalises text for tracking by decoding its percent escapes and encoding the result afresh, so
 * that raw and already encoded input come out alike. The second encoding is built on the first.
 */
#include "core/tracking/dcencode.h"

#include "core/common/percentcoding.h"

#include <QByteArray>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

QString percentDecoded(const QString& text)
{
    const QByteArray out = PercentCoding::decode(text.toUtf8());
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder(out);
    return decoder.hasError() ? text : decoded;
}

bool mayStandInUrl(unsigned char b)
{
    // Excludes control characters, the blank, DEL and all bytes of multi-byte UTF-8 characters.
    if (b < 0x21 || b >= 0x7F)
        return false;
    switch (b) {
    case '"': case '<': case '>': case '\\': case '^': case '`': case '{': case '}': case '|':
        return false;
    default:
        return true;
    }
}

} // namespace

QString dcEncode_UTF8(const QString& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    const QByteArray bytes = percentDecoded(text).toUtf8();
    QByteArray out;
    // Room for the worst case, in which each byte becomes three characters.
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (mayStandInUrl(b)) {
            out.append(c);
        } else {
            out.append('%');
            // High digit first: a blank, 0x20, becomes "%20", which dcEncode_2_UTF8 turns into
            // "%2520".
            out.append(kHex[b >> 4]);
            out.append(kHex[b & 0x0F]);
        }
    }
    return QString::fromLatin1(out);
}

QString dcEncode_2_UTF8(const QString& text)
{
    return dcEncode_UTF8(text).replace(u'%', u"%25"_s);
}
