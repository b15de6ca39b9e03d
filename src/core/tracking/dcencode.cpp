#include "core/tracking/dcencode.h"

#include <QByteArray>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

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

QString percentDecoded(const QString& text)
{
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in.at(i) == '%' && i + 2 < in.size() && hexValue(in.at(i + 1)) >= 0 && hexValue(in.at(i + 2)) >= 0) {
            out.append(char(hexValue(in.at(i + 1)) * 16 + hexValue(in.at(i + 2))));
            i += 2;
        } else {
            out.append(in.at(i));
        }
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder(out);
    return decoder.hasError() ? text : decoded;
}

bool mayStandInUrl(unsigned char b)
{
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
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (mayStandInUrl(b)) {
            out.append(c);
        } else {
            out.append('%');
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
