#pragma once

#include <QEvent>

// The pointer and touch events an overlay swallows so that nothing below it
// reacts while it is up.
struct OverlayInput
{
    static bool isPointerOrTouch(QEvent::Type type)
    {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
        }
    }
};
