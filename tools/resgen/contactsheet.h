#pragma once

#include "picturecatalog.h"

#include <QImage>
#include <QList>

// One overview picture of every generated picture at its point size, each
// on a neutral tile with its name, and stretchable ones also drawn stretched
// by their caps so that seams would show.
class ContactSheet
{
public:
    static QImage render(const QList<PictureCatalog::Entry>& entries, int widthPoints = 1600, int scale = 1);
    // Draws image (at PictureCatalog::kScale) into target (points) as a nine-patch.
    static void drawStretched(QPainter& p, const QImage& image, const QMargins& caps, const QRectF& target);

private:
    // Screens put together from the pictures the way the layouts use them,
    // each 320 x 568 points with its top-left corner at the painter's origin.
    static void drawHomeMock(QPainter& p);
    static void drawFormMock(QPainter& p);
    static void drawMenuMock(QPainter& p);
};
