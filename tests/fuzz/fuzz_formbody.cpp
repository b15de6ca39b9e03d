// The sandbox's form reader on any bytes: every name it reads can be looked
// up again, and the limits check agrees with what it read.

#include "fuzzcheck.h"
#include "sandbox/lib/formbody.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const FormBody form = FormBody::parse(bytes);
    FUZZ_CHECK(form.size() <= bytes.count('&') + 1, QString::number(form.size()));
    FUZZ_CHECK(!form.exceeds(qsizetype(size) + 1, qsizetype(size) + 1), QString());
    if (form.size() > 0)
        FUZZ_CHECK(form.exceeds(-1, qsizetype(size)), QString());
    for (const QByteArray& part : bytes.split('&')) {
        if (part.isEmpty())
            continue;
        const qsizetype eq = part.indexOf('=');
        form.value(QString::fromUtf8(eq < 0 ? part : part.left(eq)));
    }
    return 0;
}
