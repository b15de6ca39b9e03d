// The request-body codec: pairs made from the input, written as a body and
// read back by the client's reader and by the sandbox's form reader, are the
// pairs written; any body read by either reader does not fail.

#include "core/common/percentcoding.h"
#include "core/net/requestbody.h"
#include "fuzzcheck.h"
#include "sandbox/lib/formbody.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    RequestBody::parse(text);
    FormBody::parse(bytes).exceeds(512, 64);

    // Pairs separated by NUL, name from value by SOH. Names are the
    // program's own: they never hold the characters that end a field.
    QList<RequestBody::Pair> pairs;
    for (const QString& part : text.split(QChar(0))) {
        const qsizetype cut = part.indexOf(QChar(1));
        QString name = cut < 0 ? part : part.left(cut);
        name.remove(u'&').remove(u'=').remove(u'%');
        if (name.isEmpty())
            name = QStringLiteral("n");
        pairs.append({name, cut < 0 ? QString() : part.mid(cut + 1)});
    }
    for (const RequestBody::Lead lead : {RequestBody::Lead::None, RequestBody::Lead::Ampersand}) {
        const QString body = RequestBody::fromPairs(pairs, lead);
        FUZZ_CHECK(RequestBody::parse(body) == pairs, body);
        const FormBody form = FormBody::parse(body.toUtf8());
        FUZZ_CHECK(form.size() == pairs.size(), body);
        for (const auto& [name, value] : pairs)
            FUZZ_CHECK(form.has(name), body);
        // The first of a name wins in both readers.
        FUZZ_CHECK(form.value(pairs.first().first) == pairs.first().second, body);
    }
    for (const auto& [name, value] : pairs) {
        FUZZ_CHECK(RequestBody::decodeValue(RequestBody::encodeValue(value)) == value, value);
        FUZZ_CHECK(QString::fromUtf8(PercentCoding::decode(PercentCoding::encodeFormValue(value).toUtf8())) == value, value);
    }
    return 0;
}
