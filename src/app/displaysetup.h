#pragma once

#include "xserverhold.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// What the program settles about the display before its application object
// exists (Qt reads its scale factor only then): that there is a display to
// open, and the window's zoom, from --zoom, else QT_SCALE_FACTOR as the user
// set it, else 200 % offscreen (screenshots at 2x), else what fits the screen
// the window opens on, found by a short look at the screens.
class DisplaySetup final
{
public:
    // argc and argv as main got them (they are not changed); arguments the
    // same as text. windowPoints: the window's size in points. Returns the
    // error (a bad --zoom, no display), or "" once the zoom is set.
    QString prepare(int argc, char** argv, const QStringList& arguments, const QSize& windowPoints);
    // Call once the program's application object exists.
    void applicationMade() { m_hold.reset(); }

    // The platform plugin named by the arguments or QT_QPA_PLATFORM; "" for
    // Qt's default.
    static QString platformName(const QStringList& arguments);
    // The position of an X11 geometry ("WxH+X+Y", "+X+Y"); none without one.
    static std::optional<QPoint> geometryPosition(const QString& geometry);

private:
    std::unique_ptr<XServerHold> m_hold;
};
