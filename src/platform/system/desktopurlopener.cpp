/*
 * Installs itself as the handler behind UrlOpener, then logs and shows each address before handing
 * it to the desktop.
 */
#include "platform/system/desktopurlopener.h"

#include "core/common/urlopener.h"
#include "platform/simulator/phonebanner.h"

#include <QDebug>
#include <QDesktopServices>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

void DesktopUrlOpener::install()
{
    UrlOpener::setHandler(&DesktopUrlOpener::open);
}

bool DesktopUrlOpener::open(const QUrl& url)
{
    // The display form leaves out a password in the address, so neither the log nor the banner
    // shows it; openUrl() below gets the full url.
    const QString address = url.toDisplayString();
    qInfo().noquote() << u"tumopay: opening %1 outside the application"_s.arg(address);
    PhoneBanner::showBanner(u"urlBanner"_s, u"打开链接"_s, address);
    const QString platform = QGuiApplication::platformName();
    // These platforms have no display. The call still reports success, so callers behave as if the
    // link had opened.
    if (platform == u"offscreen"_s || platform == u"minimal"_s)
        return true;
    return QDesktopServices::openUrl(url);
}
