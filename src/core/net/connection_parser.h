#pragma once

#include "core/net/connection_parser_delegate.h"
#include "core/net/interfacetable.h"
#include "core/tree/node.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class NetController;
class QNetworkReply;
class QTimer;

// One request exchange: resolves the interface, answers from the manager's
// cache when it can, else sends the body under a time limit and reads the
// answer as XML, JSON or raw bytes. Exactly one callback at most reaches the
// requester, and none once the requester is gone or closing; afterwards the
// exchange hands control back to its manager. An exchange of another
// server's kind reads its answers and words its log in its own way
// (deliverAnswer, logText, parseFailureData) and shares the rest.
class Connection_Parser : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Connection_Parser)
public:
    // Network states of the callback.
    enum NetState { Success = 0, TransportFailure = 1, TimeLimit = 2, ParseFailure = 4, Stopped = 5,
                    UnreadFormat = 6, RawAnswer = 7 };

    // For "customUrlType" bodyString is the address and the request has no
    // body. netShare may be null (no cache, no log, XML by default).
    Connection_Parser(int connectID, const QString& urlType, bool isCustomUrl, const QString& bodyString,
                      Connection_Parser_Delegate* callBack, NetController* netShare, QObject* parent = nullptr);
    ~Connection_Parser() override;

    void setHttpHeadDictionary(const QMap<QString, QString>& headers) { m_httpHeadDictionary = headers; }
    // Reads a local file instead of the address.
    void setFilePath(const QString& filePath);
    void setTag(int tag) { m_tag = tag; }

    int tag() const { return m_tag; }
    int connectID() const { return m_connectID; }
    QString urlType() const { return m_urlType; }
    QString urlString() const { return m_urlString; }
    QString bodyString() const { return m_bodyString; }
    bool hasBody() const { return m_hasBody; }
    int dataType() const { return m_dataType; }
    int requestTimeout() const { return m_requestTimeout; }
    bool isConnect() const { return m_isConnect; }
    bool isOver() const { return m_isOver; }
    bool isExit() const { return m_isExit; }

    void startConnect();
    // Ends transport and timer without a callback.
    void stop();
    // Delivers state 5 without data.
    void netForceStop(int unused);
    // Delivers the callback, at most once per exchange.
    void callBackWithConnectID(int connectID, const Node& data, int netState);

    // The deployment key a body needs and lacks ("signKey", "rsaModulus"),
    // or empty when nothing is missing.
    static QString missingKeyFor(const QString& body);

    static constexpr int kMaxRequestTimeoutSeconds = 24 * 3600;
    // What the transport hands over at a time.
    static constexpr qint64 kReadChunkBytes = 256 * 1024;

protected:
    // The log lines whose wording differs between kinds of exchange.
    enum class LogEvent { CacheAnswer, TransportFailure, TimeLimit, Stopped, AnswerTooLarge, Undecodable };
    // Whether the creation log also shows the address and the body.
    enum class CreationLog { NameAndRequest, NameOnly };

    Connection_Parser(int connectID, const QString& urlType, bool isCustomUrl, const QString& bodyString,
                      Connection_Parser_Delegate* callBack, NetController* netShare, CreationLog creationLog,
                      QObject* parent);

    // Reads the answer in the receive buffer once the transfer has ended
    // and finishes the exchange with it.
    virtual void deliverAnswer();
    // The log line of an event; detail is the cached tree's text for a
    // cache answer. Only asked for while the log is on.
    virtual QString logText(LogEvent event, const QString& detail) const;
    // What an answer that cannot be read is delivered with: its bytes.
    virtual Node parseFailureData() const;

    bool isLogging() const;
    void log(const QString& text) const;
    void logEvent(LogEvent event, const QString& detail = {}) const;
    // Callback, then the manager's next request.
    void finishWith(const Node& data, int netState);
    void applyCachingRule(const Node& root);
    void stopTimer();
    const QByteArray& receiveBuffer() const { return m_receiveBuffer; }

private:
    void failWithoutSending(const QString& why);
    void onMetaDataChanged();
    // Moves what has arrived into the buffer; false (and the exchange ended
    // as state 4) when that would pass the limit on the answer.
    bool takeAvailable();
    void answerTooLarge();
    // Ends the exchange as state 4 with what was read, and says why on standard error.
    void unreadableAnswer(LogEvent event, const QString& why);
    void onReadyRead();
    void onFinished();
    void onTimeLimit();
    void readFile();

    NetController* m_netShare = nullptr;
    int m_connectID = 0;
    QString m_urlType;
    bool m_isCustomUrl = false;
    QString m_urlString;
    QString m_bodyString;
    bool m_hasBody = true;
    QMap<QString, QString> m_httpHeadDictionary;
    QString m_filePath;
    int m_dataType = -1;
    InterfaceTable::Resolved m_urlDictionary;
    int m_requestTimeout = 0;
    qint64 m_maxAnswerBytes = 0;
    bool m_isKnown = true;   // the table holds the interface
    Connection_Parser_Delegate* m_callBackDelegate = nullptr;
    QPointer<QObject> m_requester;   // the delegate as a QObject, when it is one
    bool m_requesterIsObject = false;
    int m_tag = 0;
    bool m_isConnect = false;
    bool m_isExit = false;
    bool m_isOver = false;
    bool m_isStopped = false;
    bool m_timerFired = true;
    QPointer<QNetworkReply> m_connection;
    QTimer* m_timer = nullptr;
    QByteArray m_receiveBuffer;
    QElapsedTimer m_clock;   // since the start, for the event log
};
