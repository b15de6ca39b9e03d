#pragma once

#include <QUrl>
#include <functional>

// Opening an address outside the application (the browser or the store).
// The logic libraries link no GUI, so the platform layer fills this hook at
// start; until it does, nothing is opened.
class UrlOpener final
{
public:
    // Returns whether the address was handed to the platform.
    using Handler = std::function<bool(const QUrl& url)>;

    static void setHandler(Handler handler);
    static bool hasHandler();
    // False, without calling the handler, when none is set.
    static bool openURL(const QUrl& url);
};
