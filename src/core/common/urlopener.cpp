#include "core/common/urlopener.h"

namespace {
UrlOpener::Handler& handler()
{
    static UrlOpener::Handler h;
    return h;
}
} // namespace

void UrlOpener::setHandler(Handler h)
{
    handler() = std::move(h);
}

bool UrlOpener::hasHandler()
{
    return bool(handler());
}

bool UrlOpener::openURL(const QUrl& url)
{
    // A copy: the handler may replace itself.
    const Handler h = handler();
    return h && h(url);
}
