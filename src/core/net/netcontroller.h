#pragma once

#include "core/net/connection_parser_delegate.h"
#include "core/net/interfacetable.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class Connection_Parser;

// The single entry point through which screens talk to the bank's server:
// requests run one at a time in send order, each with one callback. A
// server of its own (the collection's) gets a manager of its own kind over
// its own table, with the same queue.
class NetController : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NetController)
public:
    using Headers = QMap<QString, QString>;

    static NetController& shareNetController();

    // Server interface by name.
    void sendRequestWithID(int connectID, const QString& urlString, const QString& body,
                           Connection_Parser_Delegate* delegate, bool removePreviousRequest);
    void sendRequestWithID(int connectID, const QString& urlString, const QString& body,
                           const Headers& httpHead, Connection_Parser_Delegate* delegate,
                           bool removePreviousRequest);
    // Custom interface by name, or "customUrlType" with an address as body.
    void sendRequestWithIDCustomURLString(int connectID, const QString& customUrlString,
                                          const QString& body, Connection_Parser_Delegate* delegate,
                                          bool removePreviousRequest);
    void sendRequestWithIDCustomURLString(int connectID, const QString& customUrlString,
                                          const QString& body, const Headers& httpHead,
                                          Connection_Parser_Delegate* delegate,
                                          bool removePreviousRequest);
    void sendRequestWithIDFilePath(int connectID, const QString& filePath,
                                   Connection_Parser_Delegate* delegate, bool removePreviousRequest);

    void startNewConnectAndRemoveOld(int tag);
    void removeAllRequest();
    void removeCacheWithURLType(const QString& urlType);
    void removeAllData();
    QString getUrlStringWithUrlType(const QString& urlType, bool isCustom) const;
    void netLog(const QString& text) const;
    void showNetworkActivityIndicatorVisible(bool visible);

    // For tests: drop queue and cache, re-read the switches.
    void reset();

    // Read by the exchanges.
    bool isLog() const;
    int dataType() const;
    bool hasCacheData(const QString& urlType) const;
    Node cacheData(const QString& urlType) const;
    void setCacheData(const QString& urlType, const Node& tree);
    // The platform's network activity indicator; without one the calls do nothing.
    void setNetworkActivityIndicatorHandler(std::function<void(bool)> handler);
    // The queue as it is now (first = running), for diagnostics and tests.
    QList<Connection_Parser*> connectionArray() const;

    // The table this manager's requests are resolved in, as it is now.
    InterfaceTable interfaceTable() const;
    // Makes the exchange of one send; the caller owns it.
    virtual Connection_Parser* newConnection(int connectID, const QString& urlType, bool isCustom,
                                             const QString& body, Connection_Parser_Delegate* delegate);

protected:
    using TableSource = std::function<InterfaceTable()>;
    explicit NetController(TableSource table);
    ~NetController() override;

private:
    NetController();
    struct Private;
    std::unique_ptr<Private> d;
};
