// The e-mail and phone checks on any text: they answer (the regular
// expression engine must not run away), and a valid mobile number is digits.

#include "core/format/formathelpers.h"
#include "fuzzcheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (isValidEmail(text))
        FUZZ_CHECK(text.contains(u'@'), text);
    if (isValidMobileNumber(text)) {
        for (const QChar c : text)
            FUZZ_CHECK(c >= u'0' && c <= u'9', text);
    }
    return 0;
}
