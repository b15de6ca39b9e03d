/*
 * Passes the exit status to a replaceable handler, or to the Qt event loop when none is set.
 */
#include "platform/system/applicationtermination.h"

#include <QCoreApplication>

namespace {
ApplicationTermination::Handler& handler()
{
    static ApplicationTermination::Handler h;
    return h;
}
} // namespace

void ApplicationTermination::terminate(int status)
{
    // Works on a copy, so a handler may call setHandler() while it is running without destroying
    // itself.
    if (const Handler h = handler()) {
        h(status);
        return;
    }
    QCoreApplication::exit(status);
}

void ApplicationTermination::setHandler(Handler h)
{
    handler() = std::move(h);
}
