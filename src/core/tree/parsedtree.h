#pragma once

#include "core/tree/node.h"

#include <QString>

// The outcome of turning an answer into a response tree: the tree, or the
// reason the answer could not be read (then the tree is None).
struct ParsedTree
{
    Node tree;
    QString error;

    bool ok() const { return error.isEmpty(); }
    static ParsedTree success(const Node& n) { return {n, QString()}; }
    static ParsedTree failure(const QString& why) { return {Node(), why}; }
};
