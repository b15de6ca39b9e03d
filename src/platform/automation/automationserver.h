#pragma once

#include <QJsonObject>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

class QLocalSocket;

// A local socket that drives the phone from outside: one JSON object per
// line in ({"cmd":"tree"}, "tap", "type", "drag", "pull", "screenshot",
// "wait", and what other features register), one answer per line out, {"ok":true,...} or
// {"ok":false,"error":"..."}. Commands of one connection run one after the
// other; only the user who runs the phone may connect.
class AutomationServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AutomationServer)
public:
    using Reply = std::function<void(const QJsonObject& answer)>;
    // Answers at once.
    using Handler = std::function<QJsonObject(const QJsonObject& request)>;
    // Answers through reply, exactly once, possibly later.
    using AsyncHandler = std::function<void(const QJsonObject& request, const Reply& reply)>;

    explicit AutomationServer(QObject* parent = nullptr);
    ~AutomationServer() override;

    // Listens on path (a file-system path or a plain name). A stale socket
    // file is replaced; one that another process still serves is not.
    // Returns the error, or "".
    QString listen(const QString& path);
    QString serverName() const;

    // Runs one command; reply gets its answer.
    static void execute(const QJsonObject& request, const Reply& reply);

    // Adds (or replaces) a command for every server of the process.
    static void registerCommand(const QString& name, Handler handler);
    static void registerAsyncCommand(const QString& name, AsyncHandler handler);
    static QStringList commandNames();

    static QJsonObject ok(QJsonObject fields = {});
    static QJsonObject error(const QString& message);

    // A line longer than this closes the connection.
    static constexpr qsizetype kMaxLineBytes = 1 << 20;

private:
    struct Connection;
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);
    void runNext(QLocalSocket* socket);

    QLocalServer* m_server;
    std::map<QLocalSocket*, std::unique_ptr<Connection>> m_connections;
};
