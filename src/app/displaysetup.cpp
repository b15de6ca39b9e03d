/*
 * Turns the wanted zoom into QT_SCALE_FACTOR before the real application object is made. prepare()
 * checks --zoom and the display, lets a scale factor set by the user stand when no zoom is given,
 * and otherwise picks a percentage, looking at the screen through a temporary application where
 * the result depends on it. PhoneZoom is told both the requested and the resulting zoom. An X
 * server hold taken before that look stays in m_hold until applicationMade() drops it.
 */
#include "displaysetup.h"

#include "clientoptions.h"
#include "platform/ui/phonezoom.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
struct ScreenRoom
{
    QSize available;    // device pixels
    qreal ratio = 1;    // the platform's own device pixel ratio
};

// A throw-away application that only reads the screens; Qt takes its scale
// factor when the real one is made, after this one is gone.
ScreenRoom lookAtScreen(int argc, char** argv, std::optional<QPoint> where)
{
    // The application removes the options it takes from argv: it gets a copy.
    std::vector<QByteArray> copies;
    copies.reserve(size_t(argc));
    std::vector<char*> pointers;
    for (int i = 0; i < argc; ++i) {
        copies.emplace_back(argv[i]);
        pointers.push_back(copies.back().data());
    }
    pointers.push_back(nullptr);
    // QGuiApplication keeps a reference to the count and uses the pointers for as long as it
    // lives. The count, pointers and copies are declared before it and so are destroyed after it.
    int count = argc;
    QGuiApplication probe(count, pointers.data());
    // A position outside all screens gives null, and the primary screen is used instead.
    QScreen* screen = where ? QGuiApplication::screenAt(*where) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, a modest fixed size at ratio 1 still lets a zoom be worked out.
    if (!screen)
        return {QSize(1024, 768), 1};
    const qreal ratio = screen->devicePixelRatio();
    // Qt reports the geometry in its own scaled units. At ratio 2 an available 1280x720 becomes
    // 2560x1440 device pixels.
    return {(QSizeF(screen->availableGeometry().size()) * ratio).toSize(), ratio};
}
} // namespace

QString DisplaySetup::platformName(const QStringList& arguments)
{
    // A plugin name may carry options after a colon, so "xcb:option" is cut to "xcb" for the
    // comparisons in prepare().
    if (const auto named = ClientOptions::rawValue(arguments, u"platform"_s))
        return named->section(u':', 0, 0);
    return qEnvironmentVariable("QT_QPA_PLATFORM").section(u':', 0, 0);
}

std::optional<QPoint> DisplaySetup::geometryPosition(const QString& geometry)
{
    // The size part is optional and dropped: "400x600+10-20" captures +10 and -20, signs included.
    static const QRegularExpression pattern(u"^(?:\\d+x\\d+)?([+-]\\d+)([+-]\\d+)$"_s);
    const QRegularExpressionMatch m = pattern.match(geometry.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    bool xOk = false;
    bool yOk = false;
    const int x = m.captured(1).toInt(&xOk);
    const int y = m.captured(2).toInt(&yOk);
    // The pattern sets no limit on digits, so a number too large for int fails here.
    if (!xOk || !yOk)
        return std::nullopt;
    return QPoint(x, y);
}

QString DisplaySetup::prepare(int argc, char** argv, const QStringList& arguments, const QSize& windowPoints)
{
    const auto zoomText = ClientOptions::rawValue(arguments, u"zoom"_s);
    const std::optional<int> asked = zoomText ? PhoneZoom::parse(*zoomText) : std::nullopt;
    if (zoomText && !asked)
        return u"--zoom must be 75, 100, 150, 200 or fit, not '%1'"_s.arg(*zoomText);

    const QString platform = platformName(arguments);
    // A platform that was named is left to Qt to open; only the default one needs a display
    // variable.
    if (platform.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return u"there is no display ($DISPLAY and $WAYLAND_DISPLAY are empty): run under xvfb-run, "
               "or give --platform offscreen (with --screenshots OUTDIR for pictures of the screens)"_s;

    const QByteArray userFactor = qgetenv("QT_SCALE_FACTOR");
    if (!asked && !userFactor.isEmpty()) {
        // The user's own scale factor stands.
        bool ok = false;
        const double f = userFactor.toDouble(&ok);
        // A factor of 1.5 is recorded as 150 percent. Text that is no number, or a value outside
        // the open range 0 to 100, is recorded as 100; the variable itself stays untouched.
        const int percent = ok && f > 0 && f < 100 ? int(std::lround(f * 100)) : 100;
        PhoneZoom::setRequested(percent);
        PhoneZoom::setCurrent(percent);
        return {};
    }
    const int zoom = asked ? *asked : (platform == u"offscreen"_s ? 200 : PhoneZoom::kFit);
    PhoneZoom::setRequested(zoom);

    // A zoom counts device pixels per point: on a desktop that scales by
    // itself, Qt's factor is the rest.
    int percent = zoom;
    qreal ratio = 1;
    // Only a fixed zoom offscreen skips the look at the screen; its ratio stays 1, so 200 gives a
    // factor of 2.
    if (zoom == PhoneZoom::kFit || platform != u"offscreen"_s) {
        const auto geometry = ClientOptions::rawValue(arguments, u"geometry"_s);
        // Taken before the temporary application opens and kept past its end, so that it spans the
        // gap until the real one exists.
        if (platform.isEmpty() || platform == u"xcb"_s)
            m_hold = std::make_unique<XServerHold>();
        const ScreenRoom room = lookAtScreen(argc, argv, geometry ? geometryPosition(*geometry) : std::nullopt);
        // The ratio is a divisor below, so it must be above zero.
        ratio = room.ratio > 0 ? room.ratio : 1;
        if (zoom == PhoneZoom::kFit)
            percent = PhoneZoom::fit(room.available, windowPoints);
    }
    PhoneZoom::setCurrent(percent);
    // A zoom of 150 on a desktop with ratio 2 gives 0.75, and the two multiply back to 1.5 device
    // pixels per point. Qt reads this when the application object is made, so it must be set by
    // then.
    qputenv("QT_SCALE_FACTOR", QByteArray::number(percent / 100.0 / ratio, 'g', 6));
    return {};
}
