#pragma once

#include "core/tree/parsedtree.h"

#include <QByteArray>

// Turns an XML answer into a response tree of maps and texts: leaf elements
// become their exact text, elements with children become maps, siblings of
// one name are keyed N, N1, N2 … N99999; attributes, comments and processing
// instructions are ignored. Malformed XML, more siblings of one name than
// keys can be formed, nesting deeper than maxDepth, or a document that makes
// the parse hold more than maxBytesPerInputByte for each byte read so far
// (tree and parser together, above budgetFloorBytes) is a failure.
class XmlTreeBuilder final
{
public:
    static constexpr int maxSuffix = 99999;
    static constexpr int maxDepth = 1024;
    static constexpr int maxBytesPerInputByte = 20;
    static constexpr qsizetype budgetFloorBytes = qsizetype(1) << 20;

    static ParsedTree parse(const QByteArray& xml);
    static ParsedTree parse(const char* data, qsizetype size);
};
