#pragma once

#include "core/tree/node.h"

// The one callback of a request: the connection identifier the caller chose,
// the data (a response tree, raw bytes or None) and the network state:
// 0 success, 1 transport failure, 2 time limit, 4 parse failure, 5 stopped,
// 6 unread format, 7 raw answer. A requester must also be a QObject, so that
// an answer for a requester that is gone is dropped.
class Connection_Parser_Delegate
{
public:
    virtual ~Connection_Parser_Delegate() = default;
    virtual void callBackWithConnectID(int connectID, const Node& data, int netState) {}
};
