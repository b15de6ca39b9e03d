// tumopay-cli ui PATH JSON: one automation command to a running client.

#include "clicommand.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>

namespace {
// Exits with 0 only when the client answers ok:true, with 1 for another answer, and with 2 when
// the arguments are wrong or no complete answer arrives.
int runUi(const QStringList& args)
{
    QStringList rest = args;
    int timeoutMs = 30000;
    // The option may stand anywhere among the arguments; it is cut out together with its value, so
    // that exactly PATH and JSON must remain. A missing value leaves ok false and is reported like
    // a malformed number.
    const qsizetype t = rest.indexOf(QStringLiteral("--timeout"));
    if (t >= 0) {
        bool ok = false;
        timeoutMs = t + 1 < rest.size() ? rest.at(t + 1).toInt(&ok) : 0;
        if (!ok || timeoutMs <= 0) {
            Cli::err(QStringLiteral("tumopay-cli ui: --timeout needs a positive number of milliseconds"));
            return 2;
        }
        rest.remove(t, 2);
    }
    if (rest.size() != 2) {
        Cli::err(QStringLiteral("usage: tumopay-cli ui [--timeout MS] PATH JSON"));
        return 2;
    }
    const QString path = rest.at(0);
    QJsonParseError pe{};
    const QJsonDocument doc = QJsonDocument::fromJson(rest.at(1).toUtf8(), &pe);
    if (!doc.isObject()) {
        Cli::err(QStringLiteral("tumopay-cli ui: the command is not a JSON object: %1")
                     .arg(pe.error != QJsonParseError::NoError ? pe.errorString() : QStringLiteral("wrong type")));
        return 2;
    }

    // One deadline covers connecting and reading together. With 30000 ms and 10000 spent on
    // connecting, 20000 remain for the answer.
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(int(deadline.remainingTime()))) {
        Cli::err(QStringLiteral("tumopay-cli ui: cannot connect to %1: %2").arg(path, socket.errorString()));
        return 2;
    }
    // The newline ends the message, so the command must be on one line itself; compact output has
    // no line breaks, and those inside strings are escaped.
    socket.write(doc.toJson(QJsonDocument::Compact) + '\n');
    socket.flush();
    QByteArray answer;
    // An answer may arrive in several pieces, so reading goes on until the first newline. Anything
    // after it is dropped.
    while (!answer.contains('\n')) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime()))) {
            Cli::err(QStringLiteral("tumopay-cli ui: no answer from %1 (%2)").arg(path, socket.errorString()));
            return 2;
        }
        answer += socket.readAll();
    }
    answer.truncate(answer.indexOf('\n'));
    Cli::out(QString::fromUtf8(answer));
    // An answer that is not a JSON object gives an empty object here, and an ok that is missing or
    // not a boolean counts as false.
    const QJsonObject o = QJsonDocument::fromJson(answer).object();
    return o.value(QStringLiteral("ok")).toBool() ? 0 : 1;
}

const CliRegistration registration({
    QStringLiteral("ui"),
    QStringLiteral("ui [--timeout MS] PATH JSON"),
    QStringLiteral("send one automation command (e.g. '{\"cmd\":\"tree\"}') to the client listening on PATH "
                   "(tumopay --automation PATH) and print its answer; exit 1 when it answers ok:false"),
    &runUi,
});
} // namespace
