/*
 * Lets another process drive the phone screen over a local socket, with one JSON object per line
 * in each direction. Incoming bytes are split into lines and queued per connection; runNext()
 * takes one line at a time, parses it and passes it to execute(), which looks up "cmd" in a
 * process-wide table of handlers. A handler answers through a reply callback, at once or later
 * from the event loop, and the next line of that connection waits for this answer. The built-in
 * commands find, tap, drag, type into and capture widgets through AutomationWidgets.
 */
#include "platform/automation/automationserver.h"

#include "platform/automation/automationwidgets.h"
#include "platform/ui/uitableview.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <optional>

// What one client has sent and not yet had answered: buffer holds the unfinished last line, lines
// the complete requests waiting their turn, and busy is true from taking a request until its
// answer.
struct AutomationServer::Connection
{
    QByteArray buffer;
    std::deque<QByteArray> lines;
    bool busy = false;
};

namespace {
using Async = AutomationServer::AsyncHandler;

// Returns an empty object on success and an error answer otherwise, so callers test isEmpty() and
// pass a non-empty result straight on. After success *screen is non-null and visible.
QJsonObject needScreen(QWidget** screen)
{
    *screen = AutomationWidgets::phoneScreen();
    if (!*screen || !(*screen)->isVisible())
        return AutomationServer::error(QStringLiteral("the phone screen is not shown"));
    return {};
}

QJsonObject treeCommand(const QJsonObject&)
{
    QWidget* screen = nullptr;
    if (QJsonObject e = needScreen(&screen); !e.isEmpty())
        return e;
    QJsonArray widgets;
    for (QWidget* w : AutomationWidgets::visibleWidgets(screen))
        widgets.append(AutomationWidgets::describe(w, screen));
    return AutomationServer::ok({{QStringLiteral("widgets"), widgets}});
}

// The widget a request names by "name" or "text"; the error otherwise.
QWidget* target(QWidget* screen, const QJsonObject& request, QString* error)
{
    const QString name = request.value(QStringLiteral("name")).toString();
    const QString text = request.value(QStringLiteral("text")).toString();
    QWidget* w = nullptr;
    // "name" wins when both are given. Presence decides, not content, so an empty name is still
    // looked up and reported as not found.
    if (request.contains(QStringLiteral("name"))) {
        w = AutomationWidgets::findByName(screen, name);
        if (!w)
            *error = QStringLiteral("no visible widget named '%1'").arg(name);
    } else if (request.contains(QStringLiteral("text"))) {
        w = AutomationWidgets::findByText(screen, text);
        if (!w)
            *error = QStringLiteral("no visible widget with text '%1'").arg(text);
    } else {
        *error = QStringLiteral("give \"name\" or \"text\"");
    }
    return w;
}

QJsonObject tapCommand(const QJsonObject& request)
{
    QWidget* screen = nullptr;
    if (QJsonObject e = needScreen(&screen); !e.isEmpty())
        return e;
    QPoint point;
    QJsonObject answer;
    // One coordinate is enough to choose this form, so a request with "x" but no "y" gets an error
    // instead of being treated as a tap on a widget.
    if (request.contains(QStringLiteral("x")) || request.contains(QStringLiteral("y"))) {
        const QJsonValue x = request.value(QStringLiteral("x"));
        const QJsonValue y = request.value(QStringLiteral("y"));
        if (!x.isDouble() || !y.isDouble())
            return AutomationServer::error(QStringLiteral("\"x\" and \"y\" must both be numbers"));
        point = QPoint(qRound(x.toDouble()), qRound(y.toDouble()));
    } else {
        QString error;
        QWidget* w = target(screen, request, &error);
        if (!w)
            return AutomationServer::error(error);
        const auto p = AutomationWidgets::tapPoint(w, screen);
        if (!p)
            return AutomationServer::error(QStringLiteral("widget '%1' is outside the phone screen").arg(w->objectName()));
        point = *p;
        // Described before the tap, because the tap may change or remove the widget.
        answer.insert(QStringLiteral("widget"), AutomationWidgets::describe(w, screen));
    }
    if (const QString error = AutomationWidgets::tapAt(screen, point); !error.isEmpty())
        return AutomationServer::error(error);
    answer.insert(QStringLiteral("x"), point.x());
    answer.insert(QStringLiteral("y"), point.y());
    return AutomationServer::ok(answer);
}

// A number field of a request, or the fallback when it is absent.
std::optional<int> intField(const QJsonObject& request, const QString& key, int fallback, QString* error)
{
    // Only an absent field takes the fallback; a JSON null or a string counts as present and is
    // refused.
    const QJsonValue v = request.value(key);
    if (v.isUndefined())
        return fallback;
    // The range is checked on the double, before qRound() turns it into an int: 12.6 becomes 13,
    // while 1e12 is refused.
    if (!v.isDouble() || v.toDouble() < -100000 || v.toDouble() > 100000) {
        *error = QStringLiteral("\"%1\" must be a number of points").arg(key);
        return std::nullopt;
    }
    return qRound(v.toDouble());
}

// A finger drag: from "x","y" to "toX","toY", or from the centre of the
// widget named (or with the text) by "dx","dy".
QJsonObject dragCommand(const QJsonObject& request)
{
    QWidget* screen = nullptr;
    if (QJsonObject e = needScreen(&screen); !e.isEmpty())
        return e;
    QString error;
    QPoint from;
    QJsonObject answer;
    // Unlike in a tap, a missing coordinate counts as 0 here: "x": 50 alone starts the drag at
    // (50, 0).
    if (request.contains(QStringLiteral("x")) || request.contains(QStringLiteral("y"))) {
        const auto x = intField(request, QStringLiteral("x"), 0, &error);
        const auto y = intField(request, QStringLiteral("y"), 0, &error);
        if (!x || !y)
            return AutomationServer::error(error);
        from = QPoint(*x, *y);
    } else {
        QWidget* w = target(screen, request, &error);
        if (!w)
            return AutomationServer::error(error);
        const auto p = AutomationWidgets::tapPoint(w, screen);
        if (!p)
            return AutomationServer::error(QStringLiteral("widget '%1' is outside the phone screen").arg(w->objectName()));
        from = *p;
        answer.insert(QStringLiteral("widget"), AutomationWidgets::describe(w, screen));
    }
    QPoint to = from;
    // An absolute end wins over "dx" and "dy". A missing half keeps the start's value, so from
    // (50, 300) with only "toY": 100 the finger moves straight up to (50, 100).
    if (request.contains(QStringLiteral("toX")) || request.contains(QStringLiteral("toY"))) {
        const auto x = intField(request, QStringLiteral("toX"), from.x(), &error);
        const auto y = intField(request, QStringLiteral("toY"), from.y(), &error);
        if (!x || !y)
            return AutomationServer::error(error);
        to = QPoint(*x, *y);
    } else {
        const auto dx = intField(request, QStringLiteral("dx"), 0, &error);
        const auto dy = intField(request, QStringLiteral("dy"), 0, &error);
        if (!dx || !dy)
            return AutomationServer::error(error);
        to = from + QPoint(*dx, *dy);
    }
    const auto steps = intField(request, QStringLiteral("steps"), 8, &error);
    if (!steps)
        return AutomationServer::error(error);
    if (const QString e = AutomationWidgets::dragAt(screen, from, to, *steps); !e.isEmpty())
        return AutomationServer::error(e);
    answer.insert(QStringLiteral("from"), QJsonObject{{QStringLiteral("x"), from.x()}, {QStringLiteral("y"), from.y()}});
    answer.insert(QStringLiteral("to"), QJsonObject{{QStringLiteral("x"), to.x()}, {QStringLiteral("y"), to.y()}});
    return AutomationServer::ok(answer);
}

// Pull-to-refresh: drags the visible list that can be pulled (or the one
// named) down from near its top by "distance" points (120 unless given).
QJsonObject pullCommand(const QJsonObject& request)
{
    QWidget* screen = nullptr;
    if (QJsonObject e = needScreen(&screen); !e.isEmpty())
        return e;
    const QString name = request.value(QStringLiteral("name")).toString();
    UITableView* table = nullptr;
    // The loop runs to the end, so among several matching lists the last one that visibleWidgets()
    // returns is pulled.
    for (QWidget* w : AutomationWidgets::visibleWidgets(screen)) {
        auto* t = qobject_cast<UITableView*>(w);
        if (t && (name.isEmpty() ? t->isPullDownEnabled() : t->objectName() == name))
            table = t;
    }
    if (!table)
        return AutomationServer::error(name.isEmpty() ? QStringLiteral("no visible list that can be pulled to refresh")
                                                      : QStringLiteral("no visible list named '%1'").arg(name));
    QString error;
    const auto distance = intField(request, QStringLiteral("distance"), 120, &error);
    if (!distance)
        return AutomationServer::error(error);
    // Only the part of the list that lies on the screen can be touched, so the drag is measured
    // from that part.
    const QRect frame = AutomationWidgets::frameOnScreen(table, screen).intersected(screen->rect());
    // The drag starts 10 points below the top edge; a strip lower than 20 points is treated as not
    // shown.
    if (frame.height() < 20)
        return AutomationServer::error(QStringLiteral("the list is not on the phone screen"));
    const QPoint from(frame.center().x(), frame.top() + 10);
    // The end stays on the screen's last row at most. With a list top at 500, a screen 600 high
    // and distance 120, the drag goes from 510 to 599 instead of 630, and the answer reports 89.
    const QPoint to(from.x(), qMin(from.y() + *distance, screen->height() - 1));
    if (const QString e = AutomationWidgets::dragAt(screen, from, to, 12); !e.isEmpty())
        return AutomationServer::error(e);
    return AutomationServer::ok({{QStringLiteral("widget"), AutomationWidgets::describe(table, screen)},
                                 {QStringLiteral("distance"), to.y() - from.y()}});
}

QJsonObject typeCommand(const QJsonObject& request)
{
    QWidget* screen = nullptr;
    if (QJsonObject e = needScreen(&screen); !e.isEmpty())
        return e;
    const QString name = request.value(QStringLiteral("name")).toString();
    if (name.isEmpty())
        return AutomationServer::error(QStringLiteral("give the \"name\" of the field"));
    QWidget* w = AutomationWidgets::findByName(screen, name);
    if (!w)
        return AutomationServer::error(QStringLiteral("no visible widget named '%1'").arg(name));
    if (!w->isEnabled())
        return AutomationServer::error(QStringLiteral("widget '%1' is disabled").arg(name));
    // Both fields are optional here: an absent "text" or "key" reaches typeInto() as an empty
    // string, and typeInto() reports any problem as a non-empty message.
    const QString error = AutomationWidgets::typeInto(w, request.value(QStringLiteral("text")).toString(),
                                                      request.value(QStringLiteral("key")).toString());
    if (!error.isEmpty())
        return AutomationServer::error(error);
    return AutomationServer::ok({{QStringLiteral("widget"), AutomationWidgets::describe(w, screen)}});
}

QJsonObject screenshotCommand(const QJsonObject& request)
{
    QWidget* screen = nullptr;
    if (QJsonObject e = needScreen(&screen); !e.isEmpty())
        return e;
    const QString path = request.value(QStringLiteral("path")).toString();
    if (path.isEmpty())
        return AutomationServer::error(QStringLiteral("give the \"path\" of the PNG file"));
    // A relative path is resolved against this process's working directory, which may differ from
    // the client's, so the answer carries the absolute path.
    const QFileInfo info(path);
    // The result is not needed: if the folder cannot be made, the save below fails and is
    // reported.
    QDir().mkpath(info.absolutePath());
    // "window": the whole desktop window, simulator controls included.
    const bool whole = request.value(QStringLiteral("window")).toBool();
    const QImage image = AutomationWidgets::grab(whole ? screen->window() : screen);
    if (!image.save(info.absoluteFilePath(), "PNG"))
        return AutomationServer::error(QStringLiteral("cannot write %1").arg(info.absoluteFilePath()));
    return AutomationServer::ok({{QStringLiteral("path"), info.absoluteFilePath()},
                                 {QStringLiteral("width"), image.width()},
                                 {QStringLiteral("height"), image.height()}});
}

// Waits until a visible widget has the text and/or name (or, with "gone",
// until none has), polling the screen.
void waitCommand(const QJsonObject& request, const AutomationServer::Reply& reply)
{
    const bool byText = request.contains(QStringLiteral("text"));
    const bool byName = request.contains(QStringLiteral("name"));
    if (!byText && !byName) {
        reply(AutomationServer::error(QStringLiteral("give \"text\" or \"name\" to wait for")));
        return;
    }
    const QJsonValue msValue = request.value(QStringLiteral("ms"));
    // An absent "ms" is allowed and means 5000; a negative number or another type is refused
    // before any timer exists.
    if (!msValue.isUndefined() && (!msValue.isDouble() || msValue.toDouble() < 0)) {
        reply(AutomationServer::error(QStringLiteral("\"ms\" must be a number of milliseconds")));
        return;
    }
    const int ms = msValue.isUndefined() ? 5000 : int(msValue.toDouble());
    const QString text = request.value(QStringLiteral("text")).toString();
    const QString name = request.value(QStringLiteral("name")).toString();
    const bool gone = request.value(QStringLiteral("gone")).toBool();

    // An empty object means no match. When both text and name are given, one and the same widget
    // must have both. The values are captured by copy because the timer calls this after
    // waitCommand() has returned.
    auto match = [=]() -> QJsonObject {
        QWidget* screen = AutomationWidgets::phoneScreen();
        // Without a screen nothing matches, so a "gone" wait is then fulfilled.
        if (!screen)
            return {};
        for (QWidget* w : AutomationWidgets::visibleWidgets(screen)) {
            if ((!byText || AutomationWidgets::textOf(w) == text) && (!byName || w->objectName() == name))
                return AutomationWidgets::describe(w, screen);
        }
        return {};
    };
    // The answer to send when the wait is fulfilled, or nullopt while it must go on.
    auto done = [=]() -> std::optional<QJsonObject> {
        const QJsonObject found = match();
        if (gone && found.isEmpty())
            return AutomationServer::ok();
        if (!gone && !found.isEmpty())
            return AutomationServer::ok({{QStringLiteral("widget"), found}});
        return std::nullopt;
    };
    // Checked once before any timer starts, so a condition that already holds is answered
    // immediately, even with "ms": 0.
    if (auto answer = done()) {
        reply(*answer);
        return;
    }
    const QString what = byText ? QStringLiteral("text '%1'").arg(text) : QStringLiteral("name '%1'").arg(name);
    // Polling from a timer instead of a loop here leaves the event loop running, without which the
    // awaited change on the screen could not happen.
    auto* timer = new QTimer(QCoreApplication::instance());
    const QDeadlineTimer deadline(ms);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        // The condition is tested before the deadline, so a match seen on the last tick still
        // counts as success even if the time has run out.
        if (auto answer = done()) {
            // Deletion is deferred because this lambda is running from the timer's own signal;
            // stopping it as well rules out another tick, and so a second answer.
            timer->deleteLater();
            timer->stop();
            reply(*answer);
        } else if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
            reply(AutomationServer::error(QStringLiteral("timed out after %1 ms waiting for %2 %3")
                                              .arg(ms)
                                              .arg(gone ? QStringLiteral("no widget with") : QStringLiteral("a widget with"),
                                                   what)));
        }
    });
    timer->start();
}

// One table for the whole process, shared by all servers and filled with the built-in commands on
// first use. The registration methods modify it through the returned reference.
std::map<QString, Async>& commands()
{
    static std::map<QString, Async> table = [] {
        std::map<QString, Async> t;
        // Adapts a function that returns its answer to the asynchronous form, replying before the
        // handler returns.
        auto sync = [](QJsonObject (*f)(const QJsonObject&)) {
            return Async([f](const QJsonObject& r, const AutomationServer::Reply& reply) { reply(f(r)); });
        };
        t[QStringLiteral("tree")] = sync(&treeCommand);
        t[QStringLiteral("tap")] = sync(&tapCommand);
        t[QStringLiteral("type")] = sync(&typeCommand);
        t[QStringLiteral("drag")] = sync(&dragCommand);
        t[QStringLiteral("pull")] = sync(&pullCommand);
        t[QStringLiteral("screenshot")] = sync(&screenshotCommand);
        // Stored without the adapter because its answer may come from a later timer tick.
        t[QStringLiteral("wait")] = &waitCommand;
        t[QStringLiteral("commands")] = [](const QJsonObject&, const AutomationServer::Reply& reply) {
            reply(AutomationServer::ok({{QStringLiteral("commands"), QJsonArray::fromStringList(AutomationServer::commandNames())}}));
        };
        return t;
    }();
    return table;
}
} // namespace

AutomationServer::AutomationServer(QObject* parent) : QObject(parent), m_server(new QLocalServer(this))
{
    // Only the user who runs the phone drives it.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &AutomationServer::onNewConnection);
}

// Defaulted here, after Connection is complete, since destroying the server also destroys its
// Connection entries.
AutomationServer::~AutomationServer() = default;

// Returns an empty string on success and a message for the user otherwise.
QString AutomationServer::listen(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("no socket path given");
    {
        // A socket file can outlive a process that ended abruptly and would make listen() fail.
        // Connecting first tells such a leftover from a live server: if something accepts within
        // 200 ms the path is left alone, otherwise the file is removed below.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(200)) {
            probe.abort();
            return QStringLiteral("%1 is already served by another process").arg(path);
        }
    }
    QLocalServer::removeServer(path);
    if (!m_server->listen(path))
        return QStringLiteral("cannot listen on %1: %2").arg(path, m_server->errorString());
    return {};
}

QString AutomationServer::serverName() const
{
    return m_server->fullServerName();
}

// Also usable without a socket: the answer goes to whatever callback is given. A missing or
// unknown "cmd" is answered with an error, the latter listing the known names.
void AutomationServer::execute(const QJsonObject& request, const Reply& reply)
{
    const QJsonValue cmd = request.value(QStringLiteral("cmd"));
    if (!cmd.isString()) {
        reply(error(QStringLiteral("missing \"cmd\"")));
        return;
    }
    const auto it = commands().find(cmd.toString());
    if (it == commands().end()) {
        reply(error(QStringLiteral("unknown command '%1' (known: %2)")
                        .arg(cmd.toString(), commandNames().join(QStringLiteral(", ")))));
        return;
    }
    // A copy: the handler may replace commands while it runs.
    const AsyncHandler handler = it->second;
    // Shared by the copies of the callback a handler may keep, so that just the first answer gets
    // through. A second one would send an extra line and mark the connection free while another
    // request may be running.
    auto answered = std::make_shared<bool>(false);
    handler(request, [reply, answered](const QJsonObject& answer) {
        if (*answered)
            return;
        *answered = true;
        reply(answer);
    });
}

// Wraps a handler that returns its answer. As with registerAsyncCommand(), an existing command of
// that name is replaced, built-in ones included.
void AutomationServer::registerCommand(const QString& name, Handler handler)
{
    commands()[name] = [handler = std::move(handler)](const QJsonObject& r, const Reply& reply) { reply(handler(r)); };
}

void AutomationServer::registerAsyncCommand(const QString& name, AsyncHandler handler)
{
    commands()[name] = std::move(handler);
}

QStringList AutomationServer::commandNames()
{
    QStringList names;
    for (const auto& [name, handler] : commands())
        names.append(name);
    return names;
}

// Sets "ok" last, so a field of that name in the argument is overwritten.
QJsonObject AutomationServer::ok(QJsonObject fields)
{
    fields.insert(QStringLiteral("ok"), true);
    return fields;
}

QJsonObject AutomationServer::error(const QString& message)
{
    return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), message}};
}

void AutomationServer::onNewConnection()
{
    // One signal may stand for several waiting clients, so the queue is emptied until it returns
    // null.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        m_connections[socket] = std::make_unique<Connection>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Erasing the entry also drops the client's queued requests. The socket is the sender of
        // this signal, so its deletion is deferred.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            m_connections.erase(socket);
            socket->deleteLater();
        });
    }
}

void AutomationServer::onReadyRead(QLocalSocket* socket)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    Connection& c = *it->second;
    c.buffer += socket->readAll();
    qsizetype newline;
    // Data arrives in arbitrary pieces: after {"cmd":"tree"}, a newline and {"cm the first request
    // is queued and {"cm stays in the buffer for the next read. Trimming also removes a carriage
    // return, and blank lines get no answer.
    while ((newline = c.buffer.indexOf('\n')) >= 0) {
        QByteArray line = c.buffer.left(newline).trimmed();
        c.buffer.remove(0, newline + 1);
        if (!line.isEmpty())
            c.lines.push_back(std::move(line));
    }
    // Complete lines have left the buffer by now, so the limit applies to the unfinished rest and
    // stops a client that sends no newline from growing it without end.
    if (c.buffer.size() > kMaxLineBytes) {
        socket->write(QJsonDocument(error(QStringLiteral("line too long"))).toJson(QJsonDocument::Compact) + '\n');
        // Disconnecting may erase the entry that c refers to, so nothing may use c after this.
        socket->disconnectFromServer();
        return;
    }
    runNext(socket);
}

// Runs the queued requests in order, one at a time, until the queue is empty, the connection is
// gone or a handler has not answered yet. In that last case the answer itself schedules the next
// call.
void AutomationServer::runNext(QLocalSocket* socket)
{
    auto it = m_connections.find(socket);
    while (it != m_connections.end() && !it->second->busy && !it->second->lines.empty()) {
        Connection& c = *it->second;
        const QByteArray line = std::move(c.lines.front());
        c.lines.pop_front();
        // Set before the handler runs, so that data arriving while it works is queued by
        // onReadyRead() and not started in between.
        c.busy = true;

        // A late answer may come after the client has left or the server was destroyed; the guards
        // turn it into a no-op.
        QPointer<QLocalSocket> guard(socket);
        QPointer<AutomationServer> self(this);
        auto reply = [guard, self, socket](const QJsonObject& answer) {
            if (!guard || !self)
                return;
            guard->write(QJsonDocument(answer).toJson(QJsonDocument::Compact) + '\n');
            guard->flush();
            // Looked up again because writing and flushing may have ended the connection and
            // erased its entry.
            const auto found = self->m_connections.find(socket);
            if (found == self->m_connections.end())
                return;
            found->second->busy = false;
            // An answer given later lets the queued lines run.
            QTimer::singleShot(0, self, [self, guard, socket] {
                if (self && guard)
                    self->runNext(socket);
            });
        };

        QJsonParseError parseError{};
        const QJsonDocument doc = QJsonDocument::fromJson(line, &parseError);
        // A bad line costs the client one error answer and leaves the connection open. [1] parses
        // correctly but is no object, hence "wrong type".
        if (parseError.error != QJsonParseError::NoError || !doc.isObject())
            reply(error(QStringLiteral("not a JSON object: %1").arg(parseError.error != QJsonParseError::NoError
                                                                         ? parseError.errorString()
                                                                         : QStringLiteral("wrong type"))));
        else
            execute(doc.object(), reply);
        // The request may have ended the connection, so the old iterator must not be reused.
        it = m_connections.find(socket);
    }
}
