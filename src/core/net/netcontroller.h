#pragma once

#include "core/net/connection_parser_delegate.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class Connection_Parser;

// The single entry point through which screens talk to the bank's server:
// requests run one at a time in send order, each with one callback.
class NetController final : public QObject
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

private:
    NetController();
    ~NetController() override;
    struct Private;
    std::unique_ptr<Private> d;
};
