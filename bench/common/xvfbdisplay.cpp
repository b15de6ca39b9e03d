/*
 * Starts an Xvfb child and learns its display number through a pipe. start() forks, hands the
 * child the write end and waits for a line with the number; the destructor ends and reaps the
 * child. m_pid is kept when start() fails after the fork, so the destructor reaps that child as
 * well.
 */
#include "bench/common/xvfbdisplay.h"

#include <QByteArray>
#include <QStandardPaths>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

XvfbDisplay::~XvfbDisplay()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
}

bool XvfbDisplay::start(int width, int height)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        m_error = QStringLiteral("Xvfb is not installed (scripts/setup installs it)");
        return false;
    }
    int fds[2];
    if (::pipe(fds) != 0) {
        m_error = QStringLiteral("no pipe for Xvfb");
        return false;
    }
    // The argument strings are built before fork(), which leaves the child nothing to do but
    // close, exec and _exit.
    const QByteArray program = xvfb.toLocal8Bit();
    const QByteArray fd = QByteArray::number(fds[1]);
    const QByteArray screen = QByteArray::number(width) + 'x' + QByteArray::number(height) + "x24";
    m_pid = ::fork();
    if (m_pid == 0) {
        ::close(fds[0]);
        // Xvfb writes the display number it took to the descriptor.
        ::execl(program.constData(), "Xvfb", "-displayfd", fd.constData(), "-screen", "0", screen.constData(),
                "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (m_pid < 0) {
        ::close(fds[0]);
        m_error = QStringLiteral("cannot start Xvfb");
        return false;
    }
    QByteArray number;
    pollfd p{fds[0], POLLIN, 0};
    // The number may come in pieces, so read on to the newline. The 10 s count anew for each poll;
    // a child that dies closes its end and read() returns 0.
    while (!number.contains('\n') && ::poll(&p, 1, 10000) > 0) {
        char buf[16];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        number.append(buf, n);
    }
    ::close(fds[0]);
    bool ok = false;
    const int display = number.trimmed().toInt(&ok);
    if (!ok) {
        m_error = QStringLiteral("Xvfb did not start");
        return false;
    }
    m_display = QStringLiteral(":%1").arg(display);
    return true;
}
