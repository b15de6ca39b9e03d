/*
 * Hands http and https addresses to the installed handler or, without one, to the desktop's
 * opener, after logging each and recording it in one process-wide state. Addresses of other
 * schemes are turned away before they are recorded.
 */
#include "platform/ui/externalurlopener.h"

#include <QDebug>
#include <QDesktopServices>

namespace {
struct State
{
    ExternalUrlOpener::Handler handler;
    QStringList opened;
};
State& state()
{
    static State s;
    return s;
}
} // namespace

bool ExternalUrlOpener::openURL(const QUrl& url)
{
    // Only web addresses leave the application: a configured "file:" or
    // other scheme could start a local program.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qWarning().noquote() << "tumopay: not opening" << url.toString() << "(not an http(s) address)";
        return false;
    }
    State& s = state();
    s.opened.append(url.toString());
    qInfo().noquote() << "tumopay: opening outside the application:" << url.toString();
    // The handler comes before the environment check, so a test's handler still runs with
    // TUMOPAY_OPEN_URLS=0. Without a handler, that setting reports success though nothing is
    // launched.
    if (s.handler)
        return s.handler(url);
    if (qEnvironmentVariable("TUMOPAY_OPEN_URLS") == QLatin1String("0"))
        return true;
    return QDesktopServices::openUrl(url);
}

void ExternalUrlOpener::setHandler(Handler handler)
{
    state().handler = std::move(handler);
}

QStringList ExternalUrlOpener::openedUrls()
{
    return state().opened;
}

void ExternalUrlOpener::resetForTests()
{
    state() = State();
}
