#pragma once

#include "core/tree/parsedtree.h"

#include <QByteArray>

// Turns a UTF-8 JSON answer into a response tree through Qt's JSON reader:
// objects become maps, arrays lists, and strings, numbers, booleans and null
// themselves. Input the reader gives no value for is a failure.
class JsonTreeBuilder final
{
public:
    static ParsedTree parse(const QByteArray& json);
};
