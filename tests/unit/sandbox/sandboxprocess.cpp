/*
 * Drives the sandbox program as a child process. start() serves a state folder until kill(),
 * stop() or the destructor ends it, while run() uses a process of its own, so a command can work
 * on a folder that is being served.
 */
#include "sandboxprocess.h"

SandboxProcess::~SandboxProcess()
{
    if (m_p.state() != QProcess::NotRunning) {
        m_p.kill();
        m_p.waitForFinished(5000);
    }
}

QString SandboxProcess::program()
{
    return qEnvironmentVariable("TUMOPAY_BUILD_DIR") + QStringLiteral("/sandbox/tumopay-sandbox");
}

QString SandboxProcess::start(const QStringList& extra)
{
    m_p.setProgram(program());
    m_p.setArguments(QStringList{QStringLiteral("--state"), m_state, QStringLiteral("--listen"),
                                 QStringLiteral("127.0.0.1:0")}
                     + extra);
    m_p.setProcessChannelMode(QProcess::SeparateChannels);
    m_p.start();
    if (!m_p.waitForStarted(10000))
        return QString();
    QByteArray out;
    // The program counts as ready once this text appears; the loop also ends when it exits or
    // stays silent for 20 seconds.
    while (!out.contains("client configuration") && m_p.waitForReadyRead(20000))
        out += m_p.readAllStandardOutput();
    qsizetype at = out.indexOf("http://");
    if (at < 0)
        at = out.indexOf("https://");
    return at < 0 ? QString() : QString::fromUtf8(out.mid(at, out.indexOf(' ', at) - at));
}

void SandboxProcess::kill()
{
    m_p.kill();   // no chance to shut down cleanly
    m_p.waitForFinished(10000);
}

QByteArray SandboxProcess::stop()
{
    m_p.terminate();
    m_p.waitForFinished(20000);
    return m_p.readAllStandardError();
}

SandboxProcess::Result SandboxProcess::run(const QString& stateDir, const QStringList& args, const QByteArray& input)
{
    QProcess p;
    p.setProgram(program());
    p.setArguments(QStringList{QStringLiteral("--state"), stateDir} + args);
    p.start();
    Result r;
    if (!p.waitForStarted(10000))
        return r;
    p.write(input);
    // End of input lets a command that reads standard input finish.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    // A crash gives -1, like a program that never started.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}
