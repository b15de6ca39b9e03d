#pragma once

#include <QUrl>

// The platform's opener of addresses outside the application: the desktop's
// browser through QDesktopServices. In the simulator it also writes a log
// line and shows a notification banner on the phone, so that a tester sees
// what the phone would have opened; without a display nothing is launched.
class DesktopUrlOpener final
{
public:
    // Makes this the opener behind UrlOpener.
    static void install();
    static bool open(const QUrl& url);
};
