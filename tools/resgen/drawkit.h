#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>
#include <QList>
#include <QRectF>
#include <QTransform>

class QPainter;

// Drawing primitives shared by all generated pictures (panels, buttons,
// glyphs, phones and hands), in points; stretchable shapes keep every
// decoration inside their caps so that their middle rows and columns stay
// identical.
class DrawKit
{
public:
    enum Corner { TopLeft = 1, TopRight = 2, BottomRight = 4, BottomLeft = 8,
                  TopCorners = 3, BottomCorners = 12, AllCorners = 15 };
    enum Edge { TopEdge = 1, LeftEdge = 2, BottomEdge = 4, RightEdge = 8,
                SideEdges = 10, AllEdges = 15 };

    static QPainterPath roundedPath(const QRectF& r, qreal radius, int corners = AllCorners);
    static QLinearGradient vertical(const QRectF& r, const QColor& top, const QColor& bottom);

    // A filled shape with a one-point border on the given edges.
    static void panel(QPainter& p, const QRectF& r, qreal radius, int corners, int edges,
                      const QBrush& fill, const QColor& border);
    // A one-point horizontal line from x0 to x1 whose top is at y.
    static void hline(QPainter& p, qreal x0, qreal x1, qreal y, const QColor& c);
    static void vline(QPainter& p, qreal x, qreal y0, qreal y1, const QColor& c);

    // Red raised button: vertical gradient, darker border, inner highlight.
    static void redButton(QPainter& p, const QRectF& r, qreal radius);
    // Dark red button that sits on the red navigation bar.
    static void barButton(QPainter& p, const QRectF& r, qreal radius);
    // Flat light button with a grey border; its middle is one colour.
    static void lightButton(QPainter& p, const QRectF& r, qreal radius);
    // White text field with an inset shadow confined to the top cap.
    static void field(QPainter& p, const QRectF& r, qreal radius, qreal shadowDepth);
    // Grouped table cell background of the given edges and corners.
    static void cell(QPainter& p, const QRectF& r, int corners, int edges, bool separator);

    static QPen roundPen(const QColor& c, qreal width);
    static void chevron(QPainter& p, const QRectF& r, const QColor& c, qreal width);
    static void check(QPainter& p, const QRectF& r, const QColor& c, qreal width);
    static void yen(QPainter& p, const QRectF& r, const QColor& c, qreal width);
    static void arrow(QPainter& p, QPointF from, QPointF to, const QColor& c, qreal width);
    static void disc(QPainter& p, const QRectF& r, const QColor& light, const QColor& dark);
    static void gear(QPainter& p, QPointF centre, qreal radius, const QColor& c);
    static void person(QPainter& p, const QRectF& r, const QColor& c);
    static void refreshArrows(QPainter& p, QPointF centre, qreal radius, const QColor& c, qreal width);
    static void magnifier(QPainter& p, const QRectF& r, const QColor& c, qreal width);
    static void paperPlane(QPainter& p, const QRectF& r, const QColor& c);
    static void card(QPainter& p, const QRectF& r, const QColor& line, const QColor& stripe, qreal width,
                     const QBrush& fill);

    // Phone seen from the front, rotated by angle degrees about its centre.
    static void phone(QPainter& p, QPointF centre, qreal height, qreal angle);
    // A hand holding a phone in a 92 x 100 box at origin, tilted by angle
    // degrees about the wrist; mirrored draws the right hand. fit (from
    // fitHandFrames) places the drawing inside the box.
    static void handWithPhone(QPainter& p, QPointF origin, qreal angle, bool mirrored, int motionArcs,
                              const QTransform& fit = QTransform());
    struct HandFrame
    {
        qreal angle;
        int motionArcs;
    };
    // One scale and offset for all the frames of a hand animation that keeps
    // every frame, arcs and sleeve included, at least margin points inside
    // the box of the given size; centred, and never enlarged. The same for
    // every frame, so that they still line up when they follow each other.
    static QTransform fitHandFrames(const QList<HandFrame>& frames, const QSizeF& box, qreal margin);
    // Arcs that show movement, centred on centre, opening towards angle.
    static void motionArcs(QPainter& p, QPointF centre, qreal radius, qreal angle, int count, const QColor& c);
    // The bank's mark: two phones leaning to each other with arcs between;
    // onRed draws it white on a transparent ground, else on a red square.
    static void emblem(QPainter& p, const QRectF& r, bool onRed);

    static QFont font(int pixelSize, bool bold);
    static void text(QPainter& p, const QRectF& r, const QString& s, int pixelSize, bool bold,
                     const QColor& c, int flags);
};
