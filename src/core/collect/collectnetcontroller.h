#pragma once

#include "core/net/netcontroller.h"

// The queue of requests to the collection server: the request manager's
// queue and cache over the deployment's "CollectUrls" table, whose base
// address the preference "config_server" replaces when it is set. Every
// answer is read as XML (or taken for an HTML page), and the network
// activity indicator is never touched.
class CollectNetController final : private NetController
{
public:
    static CollectNetController& shareNetController();

    void sendRequestWithID(int connectID, const QString& urlString, const QString& body,
                           Connection_Parser_Delegate* delegate, bool removePreviousRequest);
    void sendRequestWithIDCustomURLString(int connectID, const QString& customUrlString, const QString& body,
                                          Connection_Parser_Delegate* delegate, bool removePreviousRequest);
    using NetController::connectionArray;
    using NetController::getUrlStringWithUrlType;
    using NetController::interfaceTable;
    using NetController::isLog;
    using NetController::removeAllData;
    using NetController::removeAllRequest;
    using NetController::removeCacheWithURLType;
    using NetController::reset;
    using NetController::startNewConnectAndRemoveOld;
    // Writes to the standard output while the table's "Debug" is on.
    void log(const QString& text) const { netLog(text); }

    // The collection's table as it is now, "config_server" applied.
    static InterfaceTable collectTable();

    Connection_Parser* newConnection(int connectID, const QString& urlType, bool isCustom, const QString& body,
                                     Connection_Parser_Delegate* delegate) override;

private:
    friend class CollectConnection_Parser;
    CollectNetController();
    ~CollectNetController() override = default;
};
