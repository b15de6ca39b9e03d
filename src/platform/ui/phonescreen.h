#pragma once

#include <QRect>

// Geometry of the simulated phone, in points. A point is one logical pixel
// of Qt; the phone window draws at device pixel ratio 2.
namespace PhoneScreen {
constexpr int kWidth = 320;
constexpr int kStatusBarHeight = 20;
constexpr int kNavigationBarHeight = 44;

int height();                  // 568 (default) or 480
void setHeight(int points);    // --screen 568|480
QRect bounds();                // 0, 0, 320, height
QRect applicationFrame();      // 0, 20, 320, height - 20
} // namespace PhoneScreen
