#pragma once

#include <QStringList>
#include <QUrl>
#include <functional>

// Opening an address outside the application (the platform's browser or
// store). Every address asked for is remembered for the automation and
// logged; with TUMOPAY_OPEN_URLS=0 in the environment nothing is launched,
// so that test runs never start a browser.
class ExternalUrlOpener final
{
public:
    // False when the address is not a valid http(s) address or the platform refuses it.
    static bool openURL(const QUrl& url);

    // Replaces the platform's opener (tests); an empty one restores it.
    using Handler = std::function<bool(const QUrl&)>;
    static void setHandler(Handler handler);

    // The addresses asked for so far in this process, oldest first.
    static QStringList openedUrls();
    static void resetForTests();
};
