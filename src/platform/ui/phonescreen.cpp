#include "platform/ui/phonescreen.h"

#include <QDebug>

namespace {
int& screenHeight()
{
    static int height = 568;
    return height;
}
} // namespace

namespace PhoneScreen {

int height() { return screenHeight(); }

void setHeight(int points)
{
    // Only the two phone sizes exist; anything else would break every layout.
    if (points != 568 && points != 480) {
        qWarning("PhoneScreen: unsupported screen height %d, keeping %d", points, screenHeight());
        return;
    }
    screenHeight() = points;
}

QRect bounds() { return QRect(0, 0, kWidth, height()); }

QRect applicationFrame() { return QRect(0, kStatusBarHeight, kWidth, height() - kStatusBarHeight); }

} // namespace PhoneScreen
