/*
 * Runs one child process at a time and reads its standard output line by line. start() ends any
 * earlier child and clears the collected text; waitForLine() pulls new output into m_output and
 * moves m_scanned past each line it has tested, so successive waits go forward and do not see a
 * line twice. Output is collected only in waitForLine(), so output() lacks what arrived after the
 * last wait.
 */
#include "bench/common/launchedprocess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <ctime>

LaunchedProcess::LaunchedProcess() = default;

LaunchedProcess::~LaunchedProcess()
{
    stop();
}

qint64 LaunchedProcess::nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool LaunchedProcess::start(const QString& program, const QStringList& arguments)
{
    stop();
    m_output.clear();
    m_scanned = 0;
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->setStandardErrorFile(QProcess::nullDevice());
    QProcessEnvironment env = m_env;
    // Taken just before the start, so the program's own measure includes creating the process and
    // loading it.
    env.insert(QStringLiteral("TUMOPAY_LAUNCH_T0_NS"), QString::number(nowNs()));
    m_process->setProcessEnvironment(env);
    m_process->start(program, arguments);
    return m_process->waitForStarted(10000);
}

QRegularExpressionMatch LaunchedProcess::waitForLine(const QString& pattern, int ms)
{
    const QRegularExpression re(pattern);
    QElapsedTimer timer;
    timer.start();
    while (m_process) {
        m_output += QString::fromUtf8(m_process->readAllStandardOutput());
        qsizetype end;
        // Only whole lines are tested: of "a\nb" the a is matched against the pattern and
        // m_scanned becomes 2, while b waits for its newline.
        while ((end = m_output.indexOf(u'\n', m_scanned)) >= 0) {
            const QRegularExpressionMatch m = re.match(m_output.mid(m_scanned, end - m_scanned));
            m_scanned = end + 1;
            if (m.hasMatch())
                return m;
        }
        const qint64 left = ms - timer.elapsed();
        // Checked after the reading above, so lines left by a program that has ended are still
        // tested.
        if (left <= 0 || m_process->state() == QProcess::NotRunning)
            break;
        m_process->waitForReadyRead(int(qMin<qint64>(left, 100)));
    }
    return {};
}

bool LaunchedProcess::waitForExit(int ms)
{
    return !m_process || m_process->state() == QProcess::NotRunning || m_process->waitForFinished(ms);
}

void LaunchedProcess::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
}

bool LaunchedProcess::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

qint64 LaunchedProcess::pid() const
{
    return m_process ? m_process->processId() : -1;
}

qint64 LaunchedProcess::privateBytes(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (pid <= 0 || !f.open(QIODevice::ReadOnly))
        return -1;
    qint64 kb = 0;
    bool found = false;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("Private_Clean:") || line.startsWith("Private_Dirty:")) {
            // The text after the colon, such as "   12 kB", is trimmed and split, and its first
            // part gives 12.
            kb += line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
            found = true;
        }
    }
    return found ? kb * 1024 : -1;
}
