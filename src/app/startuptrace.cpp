/*
 * Measures the milliseconds since the start and, once enabled, writes marks with that time to
 * standard error. Every mark works the time out anew, from the launcher's moment if the
 * environment holds a positive number, otherwise from the process's start time. Marks made before
 * enable() are dropped.
 */
#include "startuptrace.h"

#include <QByteArray>
#include <QFile>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {
bool g_enabled = false;

double monotonicMs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Field 22 of /proc/self/stat: clock ticks from boot to the process start.
double processStartBootMs()
{
    QFile f(QStringLiteral("/proc/self/stat"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // The command name may hold spaces; the fields after it do not.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    bool ok = false;
    const qulonglong ticks = fields.value(19).toULongLong(&ok);   // field 22 counted from 3
    const long perSecond = sysconf(_SC_CLK_TCK);
    // With 100 ticks a second, 1234 ticks become 12340 ms; -1 stands for an unknown start.
    return ok && perSecond > 0 ? double(ticks) * 1e3 / double(perSecond) : -1;
}
} // namespace

void StartupTrace::enable()
{
    g_enabled = true;
}

bool StartupTrace::isEnabled()
{
    return g_enabled;
}

double StartupTrace::sinceProcessStartMs()
{
    bool ok = false;
    const qlonglong t0 = qEnvironmentVariable("TUMOPAY_LAUNCH_T0_NS").toLongLong(&ok);
    if (ok && t0 > 0)
        return monotonicMs(CLOCK_MONOTONIC) - double(t0) / 1e6;
    // Read once and kept, as the start never changes. Its ticks include time spent suspended,
    // hence CLOCK_BOOTTIME below.
    static const double start = processStartBootMs();
    return start < 0 ? -1 : monotonicMs(CLOCK_BOOTTIME) - start;
}

void StartupTrace::mark(const QString& what)
{
    if (!g_enabled)
        return;
    const QByteArray line = QStringLiteral("startup %1 ms  %2\n").arg(sinceProcessStartMs(), 7, 'f', 1).arg(what).toUtf8();
    fwrite(line.constData(), 1, size_t(line.size()), stderr);
}
