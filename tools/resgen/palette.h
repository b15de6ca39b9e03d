/*
 * Gives the drawing code its fixed opaque colours, and a helper that turns any colour into a
 * translucent one.
 */
#pragma once

#include <QColor>

// The colours every generated picture is drawn from, so that the whole
// application shares one look.
class Palette
{
public:
    static QColor red() { return {195, 61, 36}; }
    static QColor redLight() { return {222, 94, 66}; }
    static QColor redDark() { return {156, 42, 22}; }
    static QColor redDeep() { return {118, 30, 14}; }
    static QColor redTint() { return {252, 236, 231}; }
    static QColor white() { return {255, 255, 255}; }
    static QColor greyLight() { return {204, 204, 204}; }   // 0.8
    static QColor greySoft() { return {226, 226, 226}; }
    static QColor greyMid() { return {150, 152, 156}; }
    static QColor greyDark() { return {79, 82, 87}; }
    static QColor charcoal() { return {48, 50, 54}; }
    static QColor green() { return {56, 142, 70}; }
    static QColor greenLight() { return {86, 176, 98}; }

    // Works on its own copy, so the caller's colour keeps its alpha. The range is 0 (clear) to 255
    // (opaque); 40 covers about 16 percent.
    static QColor withAlpha(QColor c, int alpha)
    {
        c.setAlpha(alpha);
        return c;
    }
};
