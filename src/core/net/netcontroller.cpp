/*
 * Runs network exchanges one at a time through a queue whose first element is the running one.
 * Each public send call fills a SendArgs and goes through send(), which appends an exchange and
 * starts the head; startNewConnectAndRemoveOld() takes a finished one out by tag and starts the
 * next. Removal and reset swap the queue out before stopping anything, so calls made back into the
 * manager meanwhile see an empty queue. The manager also keeps the answer cache, the log switch
 * and the activity indicator, which goes on with a send and off when the queue runs empty.
 */
#include "core/net/netcontroller.h"

#include "core/net/connection_parser.h"
#include "core/net/interfacetable.h"

#include <QHash>
#include <cstdio>

// The switches are copies taken at construction and on reset(), whereas addresses are looked up in
// a fresh table. After a change of deployment the two can differ until reset().
struct NetController::Private
{
    QList<Connection_Parser*> connectionArray;   // children of the manager
    QHash<QString, Node> cacheData;
    int connectTag = 0;
    bool isLog = false;
    int dataType = 0;
    bool isNetworkActivityIndicatorVisible = false;
    std::function<void(bool)> indicator;
    TableSource table;

    void readSwitches()
    {
        // The local variable hides the member of the same name, so the source has to be called
        // through this.
        const InterfaceTable table = this->table();
        isLog = table.debug();
        dataType = table.defaultDataType();
        isNetworkActivityIndicatorVisible = table.networkActivityIndicatorVisible();
    }

    // Exchanges may be dropped from inside their own callback chain, so
    // their deletion waits for the event loop.
    static void release(Connection_Parser* c) { c->deleteLater(); }
};

NetController& NetController::shareNetController()
{
    static NetController instance;
    return instance;
}

NetController::NetController() : NetController(&InterfaceTable::current) {}

NetController::NetController(TableSource table) : d(std::make_unique<Private>())
{
    // The source must be in place before readSwitches() calls it; an empty std::function would
    // throw there.
    d->table = std::move(table);
    d->readSwitches();
}

// Defined here because Private is incomplete in the header. Exchanges still queued are deleted as
// children by the QObject base, after d is already gone, so their destructors must not call back
// into the manager.
NetController::~NetController() = default;

namespace {
// Arguments of one send, filled by position, so the order of the fields matters. The headers
// pointer borrows the caller's map for the length of the call; null means no headers were given.
struct SendArgs
{
    int connectID;
    QString urlType;
    bool isCustom;
    QString body;
    const NetController::Headers* headers;
    Connection_Parser_Delegate* delegate;
    bool removePrevious;
    QString filePath;
};
} // namespace

static void send(NetController& self, QList<Connection_Parser*>& queue, int& connectTag, const SendArgs& a)
{
    self.showNetworkActivityIndicatorVisible(true);
    if (a.removePrevious && !queue.isEmpty()) {
        // Emptying the queue first keeps the dropped exchanges out of reach of anything stop()
        // sets off. Unlike removeAllRequest(), this path makes no netForceStop() call.
        const QList<Connection_Parser*> dropped = std::exchange(queue, {});
        dropped.first()->stop();   // the running one; the waiting ones never started
        for (Connection_Parser* c : dropped)
            c->deleteLater();
    }
    // Made through the virtual newConnection(), so a derived manager supplies its own kind of
    // exchange.
    Connection_Parser* exchange = self.newConnection(a.connectID, a.urlType, a.isCustom, a.body, a.delegate);
    if (!a.filePath.isEmpty())
        exchange->setFilePath(a.filePath);
    if (a.headers)
        exchange->setHttpHeadDictionary(*a.headers);
    // Tags count up and are not restarted by reset(), so a late call for a dropped exchange does
    // not hit a newer one. File path, headers and tag are set before the start below, since with
    // an empty queue this exchange starts at once.
    exchange->setTag(connectTag++);
    queue.append(exchange);
    // The head gets this call on each send, even when it is already running, so startConnect() has
    // to tolerate repeats.
    queue.first()->startConnect();
}

void NetController::sendRequestWithID(int connectID, const QString& urlString, const QString& body,
                                      Connection_Parser_Delegate* delegate, bool removePreviousRequest)
{
    send(*this, d->connectionArray, d->connectTag,
         {connectID, urlString, false, body, nullptr, delegate, removePreviousRequest, {}});
}

void NetController::sendRequestWithID(int connectID, const QString& urlString, const QString& body,
                                      const Headers& httpHead, Connection_Parser_Delegate* delegate,
                                      bool removePreviousRequest)
{
    send(*this, d->connectionArray, d->connectTag,
         {connectID, urlString, false, body, &httpHead, delegate, removePreviousRequest, {}});
}

void NetController::sendRequestWithIDCustomURLString(int connectID, const QString& customUrlString,
                                                     const QString& body, Connection_Parser_Delegate* delegate,
                                                     bool removePreviousRequest)
{
    send(*this, d->connectionArray, d->connectTag,
         {connectID, customUrlString, true, body, nullptr, delegate, removePreviousRequest, {}});
}

void NetController::sendRequestWithIDCustomURLString(int connectID, const QString& customUrlString,
                                                     const QString& body, const Headers& httpHead,
                                                     Connection_Parser_Delegate* delegate,
                                                     bool removePreviousRequest)
{
    send(*this, d->connectionArray, d->connectTag,
         {connectID, customUrlString, true, body, &httpHead, delegate, removePreviousRequest, {}});
}

void NetController::sendRequestWithIDFilePath(int connectID, const QString& filePath,
                                              Connection_Parser_Delegate* delegate, bool removePreviousRequest)
{
    // The path travels outside the body. An empty path is not handed on, which leaves a plain
    // "customUrlType" request with an empty body.
    send(*this, d->connectionArray, d->connectTag,
         {connectID, QStringLiteral("customUrlType"), true, QString(), nullptr, delegate, removePreviousRequest,
          filePath});
}

// With tags 4, 5 and 6 queued, a call with 4 removes it and starts 5. An unknown tag removes
// nothing, but the head still gets startConnect().
void NetController::startNewConnectAndRemoveOld(int tag)
{
    QList<Connection_Parser*>& queue = d->connectionArray;
    for (qsizetype i = 0; i < queue.size(); ++i) {
        if (queue.at(i)->tag() == tag) {
            Private::release(queue.takeAt(i));
            break;
        }
    }
    if (!queue.isEmpty())
        queue.first()->startConnect();
    else
        showNetworkActivityIndicatorVisible(false);
}

void NetController::removeAllRequest()
{
    // Take the queue first: a requester told state 5 may send anew, and that
    // request must survive this removal.
    const QList<Connection_Parser*> dropped = std::exchange(d->connectionArray, {});
    if (!dropped.isEmpty())
        dropped.first()->stop();
    // Waiting exchanges are told as well, though only the head had been started.
    for (Connection_Parser* c : dropped)
        c->netForceStop(c->connectID());
    for (Connection_Parser* c : dropped)
        Private::release(c);
    // A request sent from one of those callbacks is already in the new queue and keeps the
    // indicator on.
    if (d->connectionArray.isEmpty())
        showNetworkActivityIndicatorVisible(false);
}

void NetController::removeCacheWithURLType(const QString& urlType)
{
    d->cacheData.remove(urlType);
}

void NetController::removeAllData()
{
    d->cacheData.clear();
}

QString NetController::getUrlStringWithUrlType(const QString& urlType, bool isCustom) const
{
    return interfaceTable().getUrlStringWithUrlType(urlType, isCustom);
}

InterfaceTable NetController::interfaceTable() const
{
    return d->table();
}

Connection_Parser* NetController::newConnection(int connectID, const QString& urlType, bool isCustom,
                                                const QString& body, Connection_Parser_Delegate* delegate)
{
    // The manager is passed twice at the end; as parent it deletes whatever exchanges are left
    // when it goes.
    return new Connection_Parser(connectID, urlType, isCustom, body, delegate, this, this);
}

void NetController::netLog(const QString& text) const
{
    if (!d->isLog)
        return;
    const QByteArray utf8 = text.toUtf8();
    // Written by length and without an added line break, so the text must bring its own; the flush
    // makes it appear at once.
    fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
    fflush(stdout);
}

void NetController::showNetworkActivityIndicatorVisible(bool visible)
{
    if (d->isNetworkActivityIndicatorVisible && d->indicator)
        d->indicator(visible);
}

void NetController::reset()
{
    // Requesters get no netForceStop() here. The indicator handler is dropped too and must be set
    // again, while the table source stays.
    const QList<Connection_Parser*> dropped = std::exchange(d->connectionArray, {});
    for (Connection_Parser* c : dropped) {
        c->stop();
        Private::release(c);
    }
    d->cacheData.clear();
    d->indicator = nullptr;
    d->readSwitches();
}

bool NetController::isLog() const { return d->isLog; }
int NetController::dataType() const { return d->dataType; }
bool NetController::hasCacheData(const QString& urlType) const { return d->cacheData.contains(urlType); }
// A missing entry gives a default Node; hasCacheData() tells that apart from a stored one.
Node NetController::cacheData(const QString& urlType) const { return d->cacheData.value(urlType); }
void NetController::setCacheData(const QString& urlType, const Node& tree) { d->cacheData.insert(urlType, tree); }

void NetController::setNetworkActivityIndicatorHandler(std::function<void(bool)> handler)
{
    // The new handler is not told the current state; it first hears of the next change.
    d->indicator = std::move(handler);
}

QList<Connection_Parser*> NetController::connectionArray() const
{
    // The list is a copy but the exchanges are not: they may be deleted once control returns to
    // the event loop, so don't keep the pointers.
    return d->connectionArray;
}
