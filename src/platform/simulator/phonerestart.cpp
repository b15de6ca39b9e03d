/*
 * Keeps the command line and the wanted changes in one static record and turns them into an execv
 * call. setCommandLine has to come first, since exec refuses an empty program path. request
 * records the changes and queues the end of the event loop, but does not restart by itself: exec
 * does, and it does not look at the requested flag, so its caller has to ask isRequested.
 */
#include "platform/simulator/phonerestart.h"

#include "core/common/eventlog.h"

#include <QCoreApplication>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
struct State
{
    QString program;
    QStringList arguments;
    QList<std::pair<QString, QString>> changes;
    bool requested = false;
};
State& state()
{
    static State s;
    return s;
}
} // namespace

void PhoneRestart::setCommandLine(const QString& program, const QStringList& arguments)
{
    state().program = program;
    state().arguments = arguments;
}

QStringList PhoneRestart::arguments() { return state().arguments; }

void PhoneRestart::request(const QList<std::pair<QString, QString>>& options)
{
    State& s = state();
    s.requested = true;
    // Changes of several requests add up and are applied in order, so the last value given for an
    // option wins.
    s.changes += options;
    EventLog::report(EventLog::Kind::Phone, u"重启手机"_s);
    // After the current event: an automation answer still goes out first.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::quit(); });
}

bool PhoneRestart::isRequested() { return state().requested; }

QStringList PhoneRestart::restartArguments()
{
    QStringList args = state().arguments;
    for (const auto& [name, value] : state().changes)
        args = withOption(args, name, value);
    return args;
}

QStringList PhoneRestart::withOption(const QStringList& arguments, const QString& name, const QString& value)
{
    QStringList out;
    // Both dash forms are removed: "--zoom" = 150 turns {"-zoom", "100", "--x"} into {"--x",
    // "--zoom", "150"}.
    const QString single = name.startsWith(u"--"_s) ? name.mid(1) : name;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == name || a == single) {
            ++i;   // and its value
            continue;
        }
        if (a.startsWith(name + u'=') || a.startsWith(single + u'='))
            continue;
        out.append(a);
    }
    out << name << value;
    return out;
}

QString PhoneRestart::exec()
{
    const State& s = state();
    if (s.program.isEmpty())
        return u"cannot restart: the program's path is unknown"_s;
    const QStringList args = restartArguments();
    // Owns the characters argv points into, so it has to be filled before the pointers are taken
    // and live until execv.
    std::vector<QByteArray> bytes;
    bytes.reserve(size_t(args.size()) + 1);
    // By convention argv[0] is the program itself, so the stored arguments must not begin with it.
    bytes.push_back(s.program.toLocal8Bit());
    for (const QString& a : args)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    ::execv(bytes.front().constData(), argv.data());
    return u"cannot restart %1: %2"_s.arg(s.program, QString::fromLocal8Bit(std::strerror(errno)));
}

void PhoneRestart::reset()
{
    state() = State();
}
