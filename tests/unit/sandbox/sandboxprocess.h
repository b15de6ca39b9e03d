#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// The tumopay-sandbox program over a state folder: served on a free loopback
// port, killed without warning, or run once as an administration command.
class SandboxProcess final
{
public:
    explicit SandboxProcess(const QString& stateDir) : m_state(stateDir) {}
    ~SandboxProcess();
    SandboxProcess(const SandboxProcess&) = delete;
    SandboxProcess& operator=(const SandboxProcess&) = delete;

    static QString program();

    // Starts serving (extra options after --state and --listen) and returns
    // the base address, empty on failure.
    QString start(const QStringList& extra = {});
    void kill();
    // Asks it to stop (SIGTERM) and waits; what it wrote to standard error.
    QByteArray stop();
    QByteArray readStandardError() { return m_p.readAllStandardError(); }

    // Runs one administration command to its end.
    struct Result
    {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };
    static Result run(const QString& stateDir, const QStringList& args, const QByteArray& input = QByteArray());

private:
    QString m_state;
    QProcess m_p;
};
