// The card mask on any text: a number it masks keeps its first and last
// four characters around "****"; a short one comes back as it was.

#include "core/format/formathelpers.h"
#include "fuzzcheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString masked = omitCardNumberFromCardNumber(text);
    if (masked.contains(QLatin1String("****")) && masked != text)
        FUZZ_CHECK(masked.size() == 12 && masked.mid(4, 4) == QLatin1String("****"), text + QStringLiteral(" -> ") + masked);
    formatDateString(text);
    return 0;
}
