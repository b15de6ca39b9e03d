/*
 * Draws the shapes the generated pictures are made of, using a painter and coordinates supplied by
 * the caller. Buttons, fields and cells are built on DrawKit::panel, which fills outlines from
 * roundedPath; the icons place their strokes at fractions of a given rectangle, so they scale with
 * it. Functions that change pen, brush, clip or transform save the painter first and restore it,
 * which lets them be nested freely. For a waving hand, fitHandFrames measures the whole set of
 * frames first, and its one transform is then passed to handWithPhone for each frame.
 */
#include "drawkit.h"

#include "palette.h"

#include <QImage>
#include <QPainter>
#include <QtMath>

using namespace Qt::StringLiterals;

// Walks clockwise from the top-left corner. A corner missing from the mask gets radius 0, so the
// lines meet there in a right angle and the arc is skipped. The radius should stay within half the
// shorter side, or neighbouring arcs overlap.
QPainterPath DrawKit::roundedPath(const QRectF& r, qreal radius, int corners)
{
    QPainterPath path;
    const qreal tl = (corners & TopLeft) ? radius : 0;
    const qreal tr = (corners & TopRight) ? radius : 0;
    const qreal br = (corners & BottomRight) ? radius : 0;
    const qreal bl = (corners & BottomLeft) ? radius : 0;
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    // arcTo takes the square around the full corner circle, and its angles count anticlockwise
    // from three o'clock. Starting at 90 and sweeping by -90 therefore leads clockwise from the
    // top of the circle to its right side.
    if (tr > 0)
        path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    if (br > 0)
        path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    if (bl > 0)
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    if (tl > 0)
        path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

// The colours are tied to r, not to the shape later filled, so a shape inset within r shows only
// the matching part of the run.
QLinearGradient DrawKit::vertical(const QRectF& r, const QColor& top, const QColor& bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

void DrawKit::panel(QPainter& p, const QRectF& r, qreal radius, int corners, int edges,
                    const QBrush& fill, const QColor& border)
{
    // Border as an outer shape with the fill laid over an inset copy: edges
    // without a border are pushed outside the rectangle and clipped away.
    p.save();
    // Cuts off the inner shape where it is pushed past r on sides without a border.
    p.setClipRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(border);
    // The border colour covers the whole shape first, so the fill laid over it has to be opaque or
    // the border would show through.
    p.drawPath(roundedPath(r, radius, corners));
    // With only TopEdge set and r of 100 x 40 at the origin, the inner shape runs from -1 to 101
    // across and from 1 to 41 down, leaving just the top point of border visible.
    const QRectF inner = r.adjusted((edges & LeftEdge) ? 1 : -1, (edges & TopEdge) ? 1 : -1,
                                    (edges & RightEdge) ? -1 : 1, (edges & BottomEdge) ? -1 : 1);
    p.setBrush(fill);
    // One point less radius keeps the border evenly wide around the corners; the lower bound stops
    // a square panel from getting a negative radius.
    p.drawPath(roundedPath(inner, qMax<qreal>(0, radius - 1), corners));
    p.restore();
}

// y is the upper edge of the line, not its middle: the line covers y to y + 1. Filling a rectangle
// gives a crisp point without touching the painter's pen. vline does the same with x as its left
// edge.
void DrawKit::hline(QPainter& p, qreal x0, qreal x1, qreal y, const QColor& c)
{
    p.fillRect(QRectF(x0, y, x1 - x0, 1), c);
}

void DrawKit::vline(QPainter& p, qreal x, qreal y0, qreal y1, const QColor& c)
{
    p.fillRect(QRectF(x, y0, 1, y1 - y0), c);
}

void DrawKit::redButton(QPainter& p, const QRectF& r, qreal radius)
{
    panel(p, r, radius, AllCorners, AllEdges,
          vertical(r, Palette::redLight(), Palette::redDark()), Palette::redDeep());
    // A soft highlight along the top edge, kept inside the corner radius.
    p.save();
    p.setClipPath(roundedPath(r.adjusted(1, 1, -1, -1), radius - 1));
    hline(p, r.left() + 1, r.right() - 1, r.top() + 1, Palette::withAlpha(Palette::white(), 70));
    p.restore();
}

// Built like redButton, with a darker fill and a weaker highlight.
void DrawKit::barButton(QPainter& p, const QRectF& r, qreal radius)
{
    panel(p, r, radius, AllCorners, AllEdges,
          vertical(r, QColor(176, 50, 28), QColor(146, 38, 20)), Palette::redDeep());
    p.save();
    p.setClipPath(roundedPath(r.adjusted(1, 1, -1, -1), radius - 1));
    hline(p, r.left() + 1, r.right() - 1, r.top() + 1, Palette::withAlpha(Palette::white(), 45));
    p.restore();
}

void DrawKit::lightButton(QPainter& p, const QRectF& r, qreal radius)
{
    panel(p, r, radius, AllCorners, AllEdges, QColor(247, 247, 247), Palette::greyLight());
    p.save();
    p.setClipPath(roundedPath(r.adjusted(1, 1, -1, -1), qMax<qreal>(0, radius - 1)));
    hline(p, r.left() + 1, r.right() - 1, r.top() + 1, Palette::white());
    // The last point inside r belongs to the border, so the lower shade lies one point above it.
    hline(p, r.left() + 1, r.right() - 1, r.bottom() - 2, QColor(236, 236, 236));
    p.restore();
}

// The inner shadow is a stack of one-point lines below the top border that fade downwards. A depth
// of 3 gives alpha 34, 23 and 12. Fractions of the depth are dropped, and below 1 the loop does
// not run, which also avoids the division by zero.
void DrawKit::field(QPainter& p, const QRectF& r, qreal radius, qreal shadowDepth)
{
    panel(p, r, radius, AllCorners, AllEdges, Palette::white(), QColor(190, 190, 190));
    p.save();
    p.setClipPath(roundedPath(r.adjusted(1, 1, -1, -1), qMax<qreal>(0, radius - 1)));
    for (int i = 0; i < int(shadowDepth); ++i)
        hline(p, r.left(), r.right(), r.top() + 1 + i,
              Palette::withAlpha(Palette::greyDark(), 34 - 34 * i / int(shadowDepth)));
    p.restore();
}

void DrawKit::cell(QPainter& p, const QRectF& r, int corners, int edges, bool separator)
{
    // A bottom border doubles as the sign that this row closes its group.
    const bool bottomShadow = edges & BottomEdge;
    // The last row of a group keeps one point below its border for a light
    // shadow that lifts the group off the background.
    const QRectF body = bottomShadow ? r.adjusted(0, 0, 0, -1) : r;
    panel(p, body, 8, corners, edges, Palette::white(), Palette::greyLight());
    if (bottomShadow) {
        p.save();
        // Only the lowest point of r may be painted. The shape drawn through this clip ends at the
        // bottom of r, one point below the body, so its light edge follows the rounded corners.
        p.setClipRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1));
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::withAlpha(Palette::white(), 230));
        p.drawPath(roundedPath(r.adjusted(0, 1, 0, 0), 8, corners));
        p.restore();
    }
    // The separator takes the last point of r. In a row with a bottom border that is the shadow's
    // point, below the border.
    if (separator)
        hline(p, r.left() + 1, r.right() - 1, r.bottom() - 1, QColor(216, 216, 216));
}

// A plain QPen has square ends and bevelled joins, which would look hard on these small icons.
QPen DrawKit::roundPen(const QColor& c, qreal width)
{
    QPen pen(c, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void DrawKit::chevron(QPainter& p, const QRectF& r, const QColor& c, qreal width)
{
    // Half the pen width keeps the stroke inside r, and half a point more leaves room for its
    // softened edge. A width of 2 gives an inset of 1.5.
    const qreal m = width / 2 + 0.5;
    p.save();
    p.setPen(roundPen(c, width));
    // An open path is still filled when a brush is set, so the caller's brush has to be put out of
    // action.
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(r.left() + m, r.top() + m);
    path.lineTo(r.right() - m, r.center().y());
    path.lineTo(r.left() + m, r.bottom() - m);
    p.drawPath(path);
    p.restore();
}

void DrawKit::check(QPainter& p, const QRectF& r, const QColor& c, qreal width)
{
    p.save();
    p.setPen(roundPen(c, width));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    // In a rectangle of 20 x 20 at the origin the stroke goes from (2.4, 10.8) down to (8, 16) and
    // up to (17.6, 4.4).
    path.moveTo(r.left() + r.width() * 0.12, r.top() + r.height() * 0.54);
    path.lineTo(r.left() + r.width() * 0.40, r.top() + r.height() * 0.80);
    path.lineTo(r.left() + r.width() * 0.88, r.top() + r.height() * 0.22);
    p.drawPath(path);
    p.restore();
}

void DrawKit::yen(QPainter& p, const QRectF& r, const QColor& c, qreal width)
{
    p.save();
    p.setPen(roundPen(c, width));
    const qreal cx = r.center().x();
    // The two arms meet the stem here. For a height of 100 that is at 45, with the cross bars at
    // 51 and 73. The strokes are not inset, so their round ends reach half the pen width beyond r.
    const qreal mid = r.top() + r.height() * 0.45;
    p.drawLine(QPointF(r.left() + r.width() * 0.15, r.top()), QPointF(cx, mid));
    p.drawLine(QPointF(r.right() - r.width() * 0.15, r.top()), QPointF(cx, mid));
    p.drawLine(QPointF(cx, mid), QPointF(cx, r.bottom()));
    p.drawLine(QPointF(r.left() + r.width() * 0.22, mid + r.height() * 0.06),
               QPointF(r.right() - r.width() * 0.22, mid + r.height() * 0.06));
    p.drawLine(QPointF(r.left() + r.width() * 0.22, mid + r.height() * 0.28),
               QPointF(r.right() - r.width() * 0.22, mid + r.height() * 0.28));
    p.restore();
}

void DrawKit::arrow(QPainter& p, QPointF from, QPointF to, const QColor& c, qreal width)
{
    p.save();
    p.setPen(roundPen(c, width));
    p.drawLine(from, to);
    // Runs from the tip back to the start, so each half of the head is this line shortened and
    // turned by 35 degrees to one side.
    const QLineF shaft(to, from);
    // The head takes 38 percent of the length, but at least 2.2 pen widths so that a short arrow
    // keeps a visible head: length 5 with width 2 gives 4.4 instead of 1.9.
    const qreal head = qMax<qreal>(width * 2.2, shaft.length() * 0.38);
    for (qreal turn : {35.0, -35.0}) {
        QLineF wing = shaft;
        wing.setLength(head);
        wing.setAngle(shaft.angle() + turn);
        p.drawLine(wing);
    }
    p.restore();
}

void DrawKit::disc(QPainter& p, const QRectF& r, const QColor& light, const QColor& dark)
{
    p.save();
    p.setPen(Qt::NoPen);
    // The light sits above the middle. In a square r the bottom rim is 0.7 of the width away from
    // it, close to the 0.75 where the dark colour is reached.
    QRadialGradient g(r.center().x(), r.top() + r.height() * 0.3, r.width() * 0.75);
    g.setColorAt(0, light);
    g.setColorAt(1, dark);
    p.setBrush(g);
    p.drawEllipse(r);
    p.restore();
}

void DrawKit::gear(QPainter& p, QPointF centre, qreal radius, const QColor& c)
{
    QPainterPath teeth;
    const int n = 8;
    // Sixteen steps of 22.5 degrees alternate between the full radius and 0.78 of it. Both ends of
    // a step lie at the same radius, so the line to the next step's first point forms the side of
    // a tooth.
    for (int i = 0; i < n * 2; ++i) {
        const qreal a0 = M_PI * 2 * i / (n * 2);
        const qreal a1 = M_PI * 2 * (i + 1) / (n * 2);
        const qreal rr = (i % 2 == 0) ? radius : radius * 0.78;
        const QPointF p0(centre.x() + rr * qCos(a0), centre.y() + rr * qSin(a0));
        const QPointF p1(centre.x() + rr * qCos(a1), centre.y() + rr * qSin(a1));
        if (i == 0)
            teeth.moveTo(p0);
        else
            teeth.lineTo(p0);
        teeth.lineTo(p1);
    }
    teeth.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(centre, radius * 0.36, radius * 0.36);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The hole is cut out of the shape instead of being painted over, so whatever lies behind the
    // gear shows through it.
    p.drawPath(teeth.subtracted(hole));
    p.restore();
}

void DrawKit::person(QPainter& p, const QRectF& r, const QColor& c)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const qreal w = r.width();
    const qreal h = r.height();
    p.drawEllipse(QRectF(r.left() + w * 0.32, r.top() + h * 0.08, w * 0.36, h * 0.38));
    QPainterPath body;
    body.moveTo(r.left() + w * 0.12, r.bottom());
    // The control points lie at 55 percent of the height, but the curve only rises to about 66
    // percent. The head ends at 46 percent, which leaves a gap between it and the shoulders.
    body.cubicTo(r.left() + w * 0.12, r.top() + h * 0.55, r.right() - w * 0.12, r.top() + h * 0.55,
                 r.right() - w * 0.12, r.bottom());
    body.closeSubpath();
    p.drawPath(body);
    p.restore();
}

void DrawKit::refreshArrows(QPainter& p, QPointF centre, qreal radius, const QColor& c, qreal width)
{
    p.save();
    p.setPen(roundPen(c, width));
    p.setBrush(Qt::NoBrush);
    const QRectF box(centre.x() - radius, centre.y() - radius, radius * 2, radius * 2);
    for (int half = 0; half < 2; ++half) {
        // The arcs span 20 to 160 and 200 to 340 degrees, leaving 40 degrees between them. drawArc
        // wants sixteenths of a degree, hence the factors of 16.
        const qreal start = 20 + 180 * half;
        p.drawArc(box, int(start * 16), int(140 * 16));
        // Arrow head at the end of each arc, pointing along the turn.
        const qreal end = qDegreesToRadians(start + 140);
        // Angles count anticlockwise while y grows downwards, so the sine is subtracted.
        const QPointF tip(centre.x() + radius * qCos(end), centre.y() - radius * qSin(end));
        // An anticlockwise arc moves 90 degrees ahead of its end angle. The first arc ends at 160
        // and so heads towards 250; turning by 150 either way gives two strokes that point back
        // from the tip, 30 degrees off that line.
        const qreal tangent = start + 140 + 90;
        // Needs a length to start with, since a line whose ends coincide has no direction to turn
        // or lengthen.
        QLineF back(tip, tip + QPointF(1, 0));
        for (qreal turn : {150.0, -150.0}) {
            back.setAngle(tangent + turn);
            back.setLength(radius * 0.55);
            p.drawLine(back);
        }
    }
    p.restore();
}

void DrawKit::magnifier(QPainter& p, const QRectF& r, const QColor& c, qreal width)
{
    p.save();
    const qreal d = r.width() * 0.66;
    const QRectF lens(r.left() + width, r.top() + width, d, d);
    p.setPen(roundPen(c, width));
    p.setBrush(Palette::withAlpha(Palette::white(), 200));
    p.drawEllipse(lens);
    QPen handle = roundPen(c, width * 1.9);
    p.setPen(handle);
    // The rim crosses the diagonal at about 0.354 of the diameter from the centre, so this point
    // lies just outside it. The further 0.06 moves the thicker handle clear of the lens.
    const QPointF from = lens.center() + QPointF(d * 0.36, d * 0.36);
    p.drawLine(from + QPointF(d * 0.06, d * 0.06), QPointF(r.right() - width, r.bottom() - width));
    p.restore();
}

void DrawKit::paperPlane(QPainter& p, const QRectF& r, const QColor& c)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const qreal w = r.width();
    const qreal h = r.height();
    QPainterPath wing;
    wing.moveTo(r.left(), r.top() + h * 0.45);
    wing.lineTo(r.right(), r.top());
    wing.lineTo(r.left() + w * 0.62, r.bottom());
    wing.lineTo(r.left() + w * 0.42, r.top() + h * 0.6);
    wing.closeSubpath();
    p.drawPath(wing);
    // Translucent black darkens the colour already painted, so the fold suits whatever colour is
    // passed in.
    p.setBrush(Palette::withAlpha(QColor(0, 0, 0), 40));
    QPainterPath fold;
    fold.moveTo(r.left() + w * 0.42, r.top() + h * 0.6);
    fold.lineTo(r.right(), r.top());
    fold.lineTo(r.left() + w * 0.40, r.top() + h * 0.9);
    fold.closeSubpath();
    p.drawPath(fold);
    p.restore();
}

void DrawKit::card(QPainter& p, const QRectF& r, const QColor& line, const QColor& stripe, qreal width,
                   const QBrush& fill)
{
    p.save();
    p.setPen(QPen(line, width));
    p.setBrush(fill);
    const qreal radius = r.height() * 0.14;
    p.drawRoundedRect(r, radius, radius);
    // The outline is centred on the edge of r, so half its width lies inside; the stripe starts
    // and ends past that half and leaves the outline clean.
    p.fillRect(QRectF(r.left() + width / 2, r.top() + r.height() * 0.24, r.width() - width, r.height() * 0.18), stripe);
    p.setPen(roundPen(line, width));
    p.drawLine(QPointF(r.left() + r.width() * 0.14, r.top() + r.height() * 0.7),
               QPointF(r.left() + r.width() * 0.45, r.top() + r.height() * 0.7));
    p.restore();
}

void DrawKit::phone(QPainter& p, QPointF centre, qreal height, qreal angle)
{
    const qreal width = height * 0.56;
    p.save();
    // With the origin at the centre, the body can be laid out around zero and the rotation turns
    // the phone about its own middle. The gradients turn with it.
    p.translate(centre);
    p.rotate(angle);
    const QRectF body(-width / 2, -height / 2, width, height);
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(body, QColor(92, 95, 101), Palette::charcoal()));
    p.drawRoundedRect(body, width * 0.18, width * 0.18);
    // The bottom strip is deeper than the top one because it holds the button, whose centre sits
    // in the middle of its 16 percent.
    const QRectF screen = body.adjusted(width * 0.1, height * 0.13, -width * 0.1, -height * 0.16);
    p.setBrush(vertical(screen, Palette::redLight(), Palette::red()));
    p.drawRoundedRect(screen, width * 0.04, width * 0.04);
    yen(p, QRectF(screen.center().x() - screen.width() * 0.22, screen.center().y() - screen.height() * 0.2,
                  screen.width() * 0.44, screen.height() * 0.4),
        Palette::white(), qMax<qreal>(1.2, height * 0.045));
    // yen restores the painter, so the pen is still off here and the button gets no outline.
    p.setBrush(QColor(120, 124, 130));
    const qreal button = width * 0.16;
    p.drawEllipse(QPointF(0, body.bottom() - height * 0.08), button / 2, button / 2);
    p.restore();
}

// Each further arc is 45 percent of the radius larger and fainter by 70: for radius 30 the arcs
// lie at 30, 43.5 and 57 with alpha 255, 185 and 115. A count of up to 4 keeps the alpha above
// zero. The arcs span 70 degrees centred on angle.
void DrawKit::motionArcs(QPainter& p, QPointF centre, qreal radius, qreal angle, int count, const QColor& c)
{
    p.save();
    for (int i = 0; i < count; ++i) {
        const qreal rr = radius + i * radius * 0.45;
        p.setPen(roundPen(Palette::withAlpha(c, 255 - i * 70), qMax<qreal>(1.2, radius * 0.16)));
        p.drawArc(QRectF(centre.x() - rr, centre.y() - rr, rr * 2, rr * 2), int((angle - 35) * 16), 70 * 16);
    }
    p.restore();
}

namespace {
// The left hand as drawn in its 92 x 100 box, before any fitting.
void drawHand(QPainter& p, qreal angle, int arcs)
{
    const QColor skin = Palette::white();
    const QColor outline = Palette::greyMid();
    p.save();
    // Everything turns about the wrist so that frames read as a wave.
    p.translate(46, 96);
    p.rotate(angle);
    // Takes the origin back after the turn, so the rest can use the coordinates of the upright
    // hand.
    p.translate(-46, -96);

    if (arcs > 0)
        DrawKit::motionArcs(p, QPointF(46, 30), 30, 40, arcs, Palette::red());

    const QPen line(outline, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Sleeve and wrist.
    p.setPen(Qt::NoPen);
    p.setBrush(DrawKit::vertical(QRectF(28, 88, 36, 12), Palette::red(), Palette::redDark()));
    p.drawRoundedRect(QRectF(28, 88, 36, 14), 3, 3);
    p.setPen(line);
    p.setBrush(skin);
    p.drawRect(QRectF(33, 78, 26, 11));
    // Palm behind the phone.
    p.drawRoundedRect(QRectF(23, 46, 46, 38), 15, 15);
    // The painting order gives the depth. The phone covers x from 29.2 to 62.8, over the palm's 23
    // to 69; the thumb and fingers painted afterwards reach over its left and right edges. phone
    // restores the pen and brush they need.
    DrawKit::phone(p, QPointF(46, 40), 60, 0);
    // Thumb over the near edge, fingers wrapped over the far one.
    QPainterPath thumb;
    thumb.moveTo(24, 70);
    thumb.cubicTo(18, 60, 22, 50, 30, 47);
    thumb.cubicTo(35, 46, 37, 51, 34, 55);
    thumb.cubicTo(31, 60, 33, 66, 34, 72);
    p.drawPath(thumb);
    // The fingers get shorter downwards, with widths of 17, 15.5 and 14 points and tops at 47,
    // 56.5 and 66.
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF(57, 47 + i * 9.5, 17 - i * 1.5, 9), 4.5, 4.5);
    p.restore();
}

// Where a frame's paint lands, pen widths and antialiasing included:
// measured on a large transparent picture.
QRectF paintedBounds(qreal angle, int arcs)
{
    // Four pixels to a point measure the edges to a quarter of a point.
    constexpr int kScale = 4;
    constexpr int kPad = 100;   // points of room on every side
    QImage img(QSize(92 + 2 * kPad, 100 + 2 * kPad) * kScale, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        // The painter lives in a block of its own, so it has finished with the image before the
        // pixels are read.
        QPainter q(&img);
        q.setRenderHint(QPainter::Antialiasing);
        q.scale(kScale, kScale);
        q.translate(kPad, kPad);
        drawHand(q, angle, arcs);
    }
    // The limits start inside out, so the first painted pixel sets all four. If right is still -1
    // after the scan, nothing was painted.
    int left = img.width(), top = img.height(), right = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // Even the faintest pixel counts, so the soft rim of a stroke is part of the bounds.
            if (qAlpha(line[x]) == 0)
                continue;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    }
    if (right < 0)
        return {};
    // Turns pixels back into points and removes the padding. The right and bottom pixels are
    // included, hence the + 1: columns 520 to 759 give x = 30 and a width of 60.
    return QRectF(qreal(left) / kScale - kPad, qreal(top) / kScale - kPad, qreal(right - left + 1) / kScale,
                  qreal(bottom - top + 1) / kScale);
}
} // namespace

// Uses the union of the frames, so one transform serves them all and the hand neither jumps nor
// changes size from frame to frame. The margin applies to each side and must be less than half the
// box, or the scale would not stay positive.
QTransform DrawKit::fitHandFrames(const QList<HandFrame>& frames, const QSizeF& box, qreal margin)
{
    QRectF all;
    for (const HandFrame& f : frames)
        all = all.united(paintedBounds(f.angle, f.motionArcs));
    // With no frames there is nothing to fit, and the result is the identity.
    if (all.isEmpty())
        return {};
    // Frames are only ever shrunk. Bounds of 120 x 110 in a box of 92 x 100 with margin 2 allow 88
    // / 120 and 96 / 110, and the smaller value, about 0.73, is taken.
    const qreal scale = qMin<qreal>(1.0, qMin((box.width() - 2 * margin) / all.width(),
                                              (box.height() - 2 * margin) / all.height()));
    // The step added last acts on a point first: the centre of the bounds goes to zero, is scaled
    // there and then moves to the middle of the box.
    QTransform t;
    t.translate(box.width() / 2, box.height() / 2);
    t.scale(scale, scale);
    t.translate(-all.center().x(), -all.center().y());
    return t;
}

void DrawKit::handWithPhone(QPainter& p, QPointF origin, qreal angle, bool mirrored, int arcs, const QTransform& fit)
{
    p.save();
    p.translate(origin);
    if (mirrored) {
        // The flip maps x to 92 - x within the 92-point box, so the hand stays in the same place;
        // a point at 24 lands at 68.
        p.translate(92, 0);
        p.scale(-1, 1);
    }
    // Passing true adds the fit to the placement instead of replacing it. It acts before the flip,
    // so mirrored and plain frames can share one fit.
    p.setTransform(fit, true);
    drawHand(p, angle, arcs);
    p.restore();
}

void DrawKit::emblem(QPainter& p, const QRectF& r, bool onRed)
{
    p.save();
    // On a red background only the white symbol is painted; otherwise the emblem brings its own
    // rounded red tile.
    if (!onRed) {
        p.setPen(Qt::NoPen);
        p.setBrush(vertical(r, Palette::redLight(), Palette::redDark()));
        const qreal radius = r.width() * 0.2;
        p.drawRoundedRect(r, radius, radius);
        // Holds the large pale ellipse, which reaches beyond the tile on three sides, within the
        // rounded corners.
        p.setClipPath(roundedPath(r, radius));
        p.setBrush(Palette::withAlpha(Palette::white(), 28));
        p.drawEllipse(QRectF(r.left() - r.width() * 0.3, r.top() - r.height() * 0.75, r.width() * 1.6, r.height() * 1.2));
    }
    const qreal h = r.height();
    const QColor ink = Palette::white();
    auto plainPhone = [&](QPointF c, qreal angle) {
        p.save();
        p.translate(c);
        p.rotate(angle);
        const qreal ph = h * 0.46;
        const qreal pw = ph * 0.58;
        const QRectF body(-pw / 2, -ph / 2, pw, ph);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRoundedRect(body, pw * 0.2, pw * 0.2);
        p.setBrush(onRed ? Palette::withAlpha(Palette::redDark(), 200) : Palette::red());
        p.drawRoundedRect(body.adjusted(pw * 0.14, ph * 0.14, -pw * 0.14, -ph * 0.2), pw * 0.05, pw * 0.05);
        p.restore();
    };
    // The two phones stand at 30 and 70 percent of the width, tilted in opposite directions so
    // that their tops lean apart.
    plainPhone(QPointF(r.left() + r.width() * 0.3, r.top() + h * 0.56), -16);
    plainPhone(QPointF(r.left() + r.width() * 0.7, r.top() + h * 0.56), 16);
    p.setPen(roundPen(ink, qMax<qreal>(1, h * 0.045)));
    p.setBrush(Qt::NoBrush);
    const QPointF c(r.center().x(), r.top() + h * 0.36);
    // Two arcs with radii of 0.08 and 0.16 of the height run from 50 to 130 degrees, centred on
    // straight up, like waves above the phones.
    for (int i = 0; i < 2; ++i) {
        const qreal rr = h * (0.08 + i * 0.08);
        p.drawArc(QRectF(c.x() - rr, c.y() - rr, rr * 2, rr * 2), 50 * 16, 80 * 16);
    }
    p.restore();
}

QFont DrawKit::font(int pixelSize, bool bold)
{
    QFont f;
    // The families are tried in this order; those with Chinese characters come first because the
    // labels need them.
    f.setFamilies({u"Noto Sans CJK SC"_s, u"WenQuanYi Micro Hei"_s, u"DejaVu Sans"_s, u"sans-serif"_s});
    // A size in pixels does not depend on the screen's resolution and grows with the painter's
    // scale like the other shapes.
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

void DrawKit::text(QPainter& p, const QRectF& r, const QString& s, int pixelSize, bool bold,
                   const QColor& c, int flags)
{
    p.save();
    p.setFont(font(pixelSize, bold));
    p.setPen(c);
    p.drawText(r, flags, s);
    p.restore();
}
