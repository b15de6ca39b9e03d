// The JSON tree builder on any bytes; a tree it accepts, written as JSON
// and read again, is the same tree, and writing it again gives the same text.

#include "core/tree/jsontreebuilder.h"
#include "fuzzcheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ParsedTree first = JsonTreeBuilder::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!first.ok())
        return 0;
    first.tree.allSortedKeys();
    const QByteArray text = first.tree.toJsonText();
    const ParsedTree second = JsonTreeBuilder::parse(text);
    FUZZ_CHECK(second.ok(), second.error + QStringLiteral(" in ") + QString::fromUtf8(text.left(400)));
    FUZZ_CHECK(second.tree == first.tree, QString::fromUtf8(text.left(400)));
    FUZZ_CHECK(second.tree.toJsonText() == text, QString::fromUtf8(text.left(400)));
    return 0;
}
