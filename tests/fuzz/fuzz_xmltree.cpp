// The XML tree builder on any bytes; a tree it accepts must survive the
// trip through JSON unchanged (XML -> tree -> JSON -> tree).

#include "core/tree/jsontreebuilder.h"
#include "core/tree/xmltreebuilder.h"
#include "fuzzcheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ParsedTree xml = XmlTreeBuilder::parse(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!xml.ok())
        return 0;
    xml.tree.allSortedKeys();
    xml.tree.getArrayByString(QStringLiteral("Data/responseBody/list"));
    const QByteArray json = xml.tree.toJsonText();
    const ParsedTree back = JsonTreeBuilder::parse(json);
    FUZZ_CHECK(back.ok(), back.error + QStringLiteral(" in ") + QString::fromUtf8(json.left(400)));
    FUZZ_CHECK(back.tree == xml.tree, QString::fromUtf8(json.left(400)));
    return 0;
}
