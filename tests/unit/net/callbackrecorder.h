/*
 * Plays the requester in network tests: each callback is stored whole before the hook sees it, and
 * states() and ids() pick one field out of the calls in arrival order.
 */
#pragma once

#include "core/net/connection_parser_delegate.h"

#include <QList>
#include <QObject>
#include <functional>

// A requester that writes down every callback it gets, in order; an
// optional hook runs inside the callback.
class CallbackRecorder final : public QObject, public Connection_Parser_Delegate
{
public:
    struct Call
    {
        int connectID;
        Node data;
        int netState;
    };

    explicit CallbackRecorder(QObject* parent = nullptr) : QObject(parent) {}

    void callBackWithConnectID(int connectID, const Node& data, int netState) override
    {
        calls.append({connectID, data, netState});
        // A hook must not use its argument after triggering another callback, because the append
        // may move the list's storage.
        if (onCall)
            onCall(calls.last());
    }

    QList<int> states() const
    {
        QList<int> s;
        for (const Call& c : calls)
            s.append(c.netState);
        return s;
    }
    QList<int> ids() const
    {
        QList<int> s;
        for (const Call& c : calls)
            s.append(c.connectID);
        return s;
    }

    QList<Call> calls;
    std::function<void(const Call&)> onCall;
};
