#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpressionMatch>
#include <QString>
#include <QStringList>
#include <memory>

// A program the benchmarks start and watch: its start moment handed to it
// as TUMOPAY_LAUNCH_T0_NS (CLOCK_MONOTONIC), lines of its standard output
// awaited, its private memory read from /proc.
class LaunchedProcess final
{
public:
    LaunchedProcess();
    ~LaunchedProcess();
    LaunchedProcess(const LaunchedProcess&) = delete;
    LaunchedProcess& operator=(const LaunchedProcess&) = delete;

    void setEnvironment(const QProcessEnvironment& env) { m_env = env; }
    bool start(const QString& program, const QStringList& arguments);
    // The first line of standard output matching pattern within ms; an
    // invalid match when none came (or the program ended first).
    QRegularExpressionMatch waitForLine(const QString& pattern, int ms);
    bool waitForExit(int ms);
    void stop();   // SIGTERM, then SIGKILL after a while
    bool isRunning() const;
    qint64 pid() const;
    QString output() const { return m_output; }

    // Private_Clean + Private_Dirty of /proc/PID/smaps_rollup in bytes, or -1.
    static qint64 privateBytes(qint64 pid);
    static qint64 nowNs();

private:
    std::unique_ptr<QProcess> m_process;
    QProcessEnvironment m_env = QProcessEnvironment::systemEnvironment();
    QString m_output;
    qsizetype m_scanned = 0;
};
