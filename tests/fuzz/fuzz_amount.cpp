// The amount helpers on any text: the display amount is empty or has
// exactly two characters after its first point (signs, blanks and commas
// pass through); the exponent rewrite does not fail.

#include "core/format/formathelpers.h"
#include "fuzzcheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString amount = amountStringFromOldAmountString(text);
    const qsizetype point = amount.indexOf(u'.');
    FUZZ_CHECK(amount.isEmpty() || (point >= 0 && amount.size() - point - 1 == 2), text + QStringLiteral(" -> ") + amount);
    confvertEnumberTodoubleString(text, QStringLiteral("E"));
    confvertEnumberTodoubleString(text, QStringLiteral("e"));
    return 0;
}
