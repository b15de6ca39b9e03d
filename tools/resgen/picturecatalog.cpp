/*
 * Draws a table of named pictures with QPainter. buildEntries pairs every file name with a size in
 * points, stretch caps and a drawing function; entries() builds that table once, find() searches
 * it, and render() runs one entry's function on a transparent image enlarged by kScale. The
 * drawing functions therefore think in points and leave the pixel scale to render(). Each picture
 * starts with a new painter, but inside one picture the pen, brush and clip stay as the last step
 * left them, so the order of steps matters.
 */
#include "picturecatalog.h"

#include "drawkit.h"
#include "palette.h"

#include <QPainter>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace {
using D = DrawKit;
using P = Palette;

// The whole picture as a rectangle at the origin, for the helpers that take a rectangle and not a
// size.
QRectF box(const QSizeF& s) { return {QPointF(0, 0), s}; }

// Caps as the screens give them: top, left, bottom, right.
QMargins caps(int top, int left, int bottom, int right) { return {left, top, right, bottom}; }

// The lower edge is a curve whose control point lies below the picture, yet the curve goes only
// halfway towards it: at a height of 295 the ends are at 273, the control point at 307 and the
// lowest point at 290.
void homeBanner(QPainter& p, const QSizeF& s)
{
    QPainterPath shape;
    shape.moveTo(0, 0);
    shape.lineTo(s.width(), 0);
    shape.lineTo(s.width(), s.height() - 22);
    shape.quadTo(s.width() / 2, s.height() + 12, 0, s.height() - 22);
    shape.closeSubpath();
    QLinearGradient g(0, 0, 0, s.height());
    g.setColorAt(0, P::red());
    g.setColorAt(0.55, P::redLight());
    g.setColorAt(1, P::red());
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(shape);
    p.save();
    // Cuts the big circles at the curved edge, since two of them reach below it. The restore drops
    // the clip again before the hands and text are drawn.
    p.setClipPath(shape);
    p.setBrush(P::withAlpha(P::white(), 18));
    p.drawEllipse(QPointF(270, 60), 120, 120);
    p.drawEllipse(QPointF(40, 250), 90, 90);
    p.setBrush(P::withAlpha(P::redDeep(), 40));
    p.drawEllipse(QPointF(300, 280), 70, 70);
    p.restore();

    // Two people shaking phones at the same moment, a coin between them.
    D::handWithPhone(p, QPointF(52, 58), 8, false, 2);
    D::handWithPhone(p, QPointF(176, 58), 8, true, 2);
    // The 92-point hand boxes end at 144 and begin at 176, so the coin from 146 to 174 sits in the
    // gap, centred on 160, the middle of the 320-point banner.
    D::disc(p, QRectF(146, 74, 28, 28), QColor(255, 214, 120), QColor(232, 160, 40));
    D::yen(p, QRectF(153, 80, 14, 16), P::white(), 2);

    D::text(p, QRectF(0, 178, s.width(), 34), u"Norvane摇摇转账"_s, 26, true, P::white(), Qt::AlignCenter);
    D::text(p, QRectF(0, 214, s.width(), 22), u"摇一摇 · 付款收款一步到位"_s, 14, false,
            P::withAlpha(P::white(), 220), Qt::AlignCenter);
}

void homeLogo(QPainter& p, const QSizeF& s)
{
    D::emblem(p, QRectF(0, 2, 40, 40), false);
    D::text(p, QRectF(48, 0, s.width() - 48, 26), u"Norvane"_s, 22, true, P::greyDark(), Qt::AlignLeft | Qt::AlignVCenter);
    D::text(p, QRectF(49, 25, s.width() - 48, 18), u"摇摇转账"_s, 13, false, P::greyMid(), Qt::AlignLeft | Qt::AlignVCenter);
}

// Common ground of the three round home buttons; call it before drawing the symbol, because it
// fills nearly the whole picture. The shadow is the same circle drawn first and 2 points lower: at
// 52 points it spans 3 to 51 and the disc 1 to 49, so only a crescent shows below.
void homeButtonDisc(QPainter& p, const QSizeF& s)
{
    p.setPen(Qt::NoPen);
    p.setBrush(P::withAlpha(P::redDeep(), 45));
    p.drawEllipse(QRectF(2, 3, s.width() - 4, s.height() - 4));
    D::disc(p, QRectF(2, 1, s.width() - 4, s.height() - 4), P::redLight(), P::redDark());
    p.setPen(QPen(P::withAlpha(P::white(), 90), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5.5, 4.5, s.width() - 11, s.height() - 11));
}

void homePay(QPainter& p, const QSizeF& s)
{
    homeButtonDisc(p, s);
    D::yen(p, QRectF(16, 16, 17, 21), P::white(), 2.6);
    D::arrow(p, QPointF(32, 22), QPointF(41, 13), P::white(), 2.4);
}

void homeReceipt(QPainter& p, const QSizeF& s)
{
    homeButtonDisc(p, s);
    D::yen(p, QRectF(16, 16, 17, 21), P::white(), 2.6);
    // Runs inwards, from the upper right towards the yen sign, where the arrow of homePay runs
    // outwards; the direction tells the two buttons apart.
    D::arrow(p, QPointF(42, 12), QPointF(33, 21), P::white(), 2.4);
}

void homeRecord(QPainter& p, const QSizeF& s)
{
    homeButtonDisc(p, s);
    const QRectF doc(16, 12, 20, 26);
    p.setPen(Qt::NoPen);
    p.setBrush(P::white());
    p.drawRoundedRect(doc, 3, 3);
    // Text lines at y 17, 22, 27 and 32. The last one stops 8 points before the page edge instead
    // of 4, like the end of a paragraph.
    for (int i = 0; i < 4; ++i)
        D::hline(p, doc.left() + 4, doc.right() - (i == 3 ? 8 : 4), doc.top() + 5 + i * 5, P::red());
    D::magnifier(p, QRectF(27, 27, 14, 14), P::white(), 2);
}

void navBar(QPainter& p, const QSizeF& s)
{
    QLinearGradient g(0, 0, 0, s.height());
    g.setColorAt(0, P::redLight());
    g.setColorAt(0.5, P::red());
    g.setColorAt(1, QColor(178, 52, 30));
    p.fillRect(box(s), g);
    D::hline(p, 0, s.width(), 0, P::withAlpha(P::white(), 60));
    // hline takes the top of the line, so height - 1 fills exactly the last point row, 43 to 44 in
    // a 44-point bar.
    D::hline(p, 0, s.width(), s.height() - 1, P::redDeep());
}

// Walks the outline clockwise from the top left: two rounded corners on the right, then the
// slanted sides that meet in a blunted tip at half height. The tip and the right side follow the
// size, while the slope begins at fixed x positions near 13, so a much narrower button would need
// new numbers.
void backButton(QPainter& p, const QSizeF& s)
{
    QPainterPath shape;
    const qreal r = 5;
    shape.moveTo(13, 0.5);
    shape.lineTo(s.width() - r, 0.5);
    // Qt counts angles counter-clockwise from three o'clock, so 90 with a sweep of -90 goes
    // clockwise from the top to the right side. The lower corner continues from 0 down to the
    // bottom.
    shape.arcTo(QRectF(s.width() - 2 * r - 0.5, 0.5, 2 * r, 2 * r), 90, -90);
    shape.lineTo(s.width() - 0.5, s.height() - r - 0.5);
    shape.arcTo(QRectF(s.width() - 2 * r - 0.5, s.height() - 2 * r - 0.5, 2 * r, 2 * r), 0, -90);
    shape.lineTo(13, s.height() - 0.5);
    shape.quadTo(11, s.height() - 0.5, 9.5, s.height() - 2.5);
    shape.lineTo(1.5, s.height() / 2 + 1.2);
    shape.quadTo(0.5, s.height() / 2, 1.5, s.height() / 2 - 1.2);
    shape.lineTo(9.5, 2.5);
    shape.quadTo(11, 0.5, 13, 0.5);
    shape.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(D::vertical(box(s), QColor(176, 50, 28), QColor(146, 38, 20)));
    p.drawPath(shape);
    // Border drawn inside the outline only.
    p.save();
    p.setClipPath(shape);
    // The pen is centred on the outline and the clip removes its outer half, which leaves one
    // point of border. At the top that is 0.5 to 1.5, and the highlight at y 2 follows directly
    // below it.
    p.setPen(QPen(P::redDeep(), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    p.setPen(QPen(P::withAlpha(P::white(), 45), 1));
    p.drawLine(QPointF(13, 2), QPointF(s.width() - 5, 2));
    p.restore();
}

void appBackground(QPainter& p, const QSizeF& s)
{
    p.fillRect(box(s), D::vertical(box(s), QColor(247, 247, 247), QColor(234, 234, 234)));
    // A faint fine weave keeps large empty areas from looking flat.
    p.setPen(QPen(P::withAlpha(P::greyDark(), 7), 1));
    // Each line climbs at 45 degrees from the bottom to the top edge, moving right by the
    // picture's height. Starting at -height is what fills the upper left: at 568 points the first
    // line ends exactly in the corner (0, 0).
    for (qreal x = -s.height(); x < s.width(); x += 6)
        p.drawLine(QPointF(x, s.height()), QPointF(x + s.height(), 0));
}

void launchPicture(QPainter& p, const QSizeF& s)
{
    p.fillRect(box(s), D::vertical(box(s), P::white(), QColor(238, 238, 238)));
    // 116 + 88 / 2 = 160, the centre of the 320-point width. The position is fixed, so another
    // picture width needs another x.
    D::emblem(p, QRectF(116, 88, 88, 88), false);
    D::text(p, QRectF(0, 186, s.width(), 36), u"Norvane"_s, 30, true, P::red(), Qt::AlignCenter);
    D::text(p, QRectF(0, 222, s.width(), 24), u"摇摇转账"_s, 17, false, P::greyDark(), Qt::AlignCenter);
    QPainterPath band;
    band.moveTo(0, s.height() - 66);
    // Arches upwards, again halfway to the control point: at a height of 568 the sides are at 502
    // and the middle at 489. The gradient below starts at 478, above the highest point, so it
    // covers the whole band.
    band.quadTo(s.width() / 2, s.height() - 92, s.width(), s.height() - 66);
    band.lineTo(s.width(), s.height());
    band.lineTo(0, s.height());
    band.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(D::vertical(QRectF(0, s.height() - 90, s.width(), 90), P::redLight(), P::redDark()));
    p.drawPath(band);
    D::text(p, QRectF(0, s.height() - 44, s.width(), 22), u"安全 · 便捷 · 快速"_s, 13, false,
            P::withAlpha(P::white(), 230), Qt::AlignCenter);
}

void appIcon(QPainter& p, const QSizeF& s)
{
    D::emblem(p, box(s), false);
}

void alertBackground(QPainter& p, const QSizeF& s)
{
    const QRectF r = box(s);
    D::panel(p, r, 10, D::AllCorners, D::AllEdges, P::white(), P::greyLight());
    p.save();
    // The clip is inset by the one-point border, with the radius reduced from 10 to 9 to stay
    // parallel to it. The red band thus follows the round corners without painting over the
    // border.
    p.setClipPath(D::roundedPath(r.adjusted(1, 1, -1, -1), 9));
    p.fillRect(QRectF(0, 0, s.width(), 5), D::vertical(QRectF(0, 0, 1, 5), P::redLight(), P::red()));
    p.restore();
}

void guidePicture(QPainter& p, const QSizeF& s)
{
    // Only the top rows are stretched on tall screens; they stay one colour.
    p.fillRect(box(s), P::white());
    // White at both ends and most tinted at 0.6, which is y 218, so the glow fades out without a
    // visible edge at 110 or 290.
    QLinearGradient glow(0, 110, 0, 290);
    glow.setColorAt(0, P::white());
    glow.setColorAt(0.6, P::redTint());
    glow.setColorAt(1, P::white());
    p.fillRect(QRectF(0, 110, s.width(), 180), glow);
    D::text(p, QRectF(0, 26, s.width(), 36), u"摇一摇 轻松转账"_s, 26, true, P::red(), Qt::AlignCenter);
    D::text(p, QRectF(0, 66, s.width(), 22), u"与身边的人同时摇动手机，即可付款与收款"_s, 13, false,
            P::greyDark(), Qt::AlignCenter);
    p.save();
    // Moving before scaling makes (160, 196) the fixed point of the enlargement. The boxes, 12
    // points to either side of it, then reach from about 35 to 285 across and from 124 to 244
    // down, between the heading and the steps. With the two calls swapped the offset would be
    // enlarged too.
    p.translate(160, 196);
    p.scale(1.2, 1.2);
    D::handWithPhone(p, QPointF(-104, -60), 8, false, 2);
    D::handWithPhone(p, QPointF(12, -60), 8, true, 2);
    p.restore();
    const QString steps[] = {u"输入付款金额"_s, u"与收款人一起摇动手机"_s, u"选择收款人并确认付款"_s};
    // Rows start at y 296, 330 and 364, and the last disc ends at 388. The loop runs over exactly
    // the three texts in steps, so a fourth step needs a new bound as well.
    for (int i = 0; i < 3; ++i) {
        const qreal y = 296 + i * 34;
        D::disc(p, QRectF(62, y, 24, 24), P::redLight(), P::redDark());
        D::text(p, QRectF(62, y, 24, 24), QString::number(i + 1), 14, true, P::white(), Qt::AlignCenter);
        D::text(p, QRectF(96, y, 200, 24), steps[i], 15, false, P::greyDark(), Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void settingBackground(QPainter& p, const QSizeF& s)
{
    p.fillRect(box(s), D::vertical(box(s), QColor(74, 77, 82), QColor(40, 42, 46)));
    p.setPen(QPen(P::withAlpha(P::white(), 6), 1));
    // The same diagonal pattern as in appBackground, here in very faint white because the ground
    // is dark.
    for (qreal x = -s.height(); x < s.width(); x += 6)
        p.drawLine(QPointF(x, s.height()), QPointF(x + s.height(), 0));
}

// kind is the position of the name in the icons list of buildEntries, so the cases and that list
// must keep the same order. Any value outside 0 to 4 draws the last symbol. Most coordinates are
// fixed for a 19-point square with its centre at 9.5.
void settingIcon(QPainter& p, const QSizeF& s, int kind)
{
    const QColor ink = P::white();
    const QRectF r = box(s);
    switch (kind) {
    case 0:   // receiving account: a bank card
        D::card(p, r.adjusted(1.5, 4, -1.5, -4), ink, ink, 1.4, Qt::NoBrush);
        break;
    case 1: { // share: three linked nodes
        // The links come first so that the filled nodes cover their ends.
        p.setPen(D::roundPen(ink, 1.4));
        p.drawLine(QPointF(5, 9.5), QPointF(14, 4.5));
        p.drawLine(QPointF(5, 9.5), QPointF(14, 14.5));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QPointF(5, 9.5), 3, 3);
        p.drawEllipse(QPointF(14, 4.5), 3, 3);
        p.drawEllipse(QPointF(14, 14.5), 3, 3);
        break;
    }
    case 2: { // rate: a star
        QPainterPath star;
        // Ten corners 36 degrees apart, alternating between radius 9 and 4. The start at -90
        // points up because y grows downwards: corner 0 is (9.5, 1.2) and corner 1 about (11.9,
        // 7.0). The centre is at 10.2 since the star reaches 9 points up but only about 7.3 down.
        for (int i = 0; i < 10; ++i) {
            const qreal a = qDegreesToRadians(-90.0 + 36 * i);
            const qreal rr = (i % 2 == 0) ? 9 : 4;
            const QPointF pt(9.5 + rr * qCos(a), 10.2 + rr * qSin(a));
            if (i == 0)
                star.moveTo(pt);
            else
                star.lineTo(pt);
        }
        star.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(star);
        break;
    }
    case 3:   // questions
        p.setPen(QPen(ink, 1.4));
        p.setBrush(Qt::NoBrush);
        // The inset of 1.5 leaves room for the outer half of the 1.4-point pen, which would
        // otherwise be cut at the picture's edge.
        p.drawEllipse(r.adjusted(1.5, 1.5, -1.5, -1.5));
        D::text(p, r.adjusted(0, 0, 0, 0), u"?"_s, 13, true, ink, Qt::AlignCenter);
        break;
    case 4: { // feedback: a speech bubble
        QPainterPath bubble = D::roundedPath(QRectF(1.5, 2.5, 16, 11), 3);
        QPainterPath tail;
        tail.moveTo(5, 12);
        tail.lineTo(4.5, 17);
        tail.lineTo(10, 12);
        tail.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        // united gives one outline for body and tail. Adding the tail to the same path could leave
        // their overlap, y 12 to 13.5, empty under the odd-even fill rule.
        p.drawPath(bubble.united(tail));
        // The dots are painted in opaque grey and are not holes, so they do not change with the
        // background behind the icon.
        p.setBrush(P::greyDark());
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(5.5 + i * 4, 8), 1.2, 1.2);
        break;
    }
    default:  // about
        p.setPen(QPen(ink, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r.adjusted(1.5, 1.5, -1.5, -1.5));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QPointF(9.5, 5.8), 1.3, 1.3);
        p.drawRoundedRect(QRectF(8.4, 8, 2.2, 6.5), 1, 1);
        break;
    }
}

// The three frames of the shake animation: each tilts a little further, and
// the later ones show motion.
const QList<D::HandFrame>& shakeFrames()
{
    // Angle in degrees, then number of arcs: the tilt goes 8, 14, 2 while the arcs go 0, 1, 2.
    // buildEntries reads the positions 0 to 2, so the list must not get shorter; a longer one also
    // needs a higher loop bound there.
    static const QList<D::HandFrame> frames = {{8, 0}, {14, 1}, {2, 2}};
    return frames;
}

// Every frame inside its 92 x 100 picture, arcs and sleeve included.
const QTransform& shakeFit()
{
    // Worked out once over all the frames, then used for every hand of the animation. The box must
    // equal the 92 x 100 size given to those entries, or the margin of 1.5 points no longer holds.
    static const QTransform fit = D::fitHandFrames(shakeFrames(), QSizeF(92, 100), 1.5);
    return fit;
}

void shakeHands(QPainter& p, const QSizeF&)
{
    // Both frame-1 hands where the animation places them, and a coin.
    const D::HandFrame first = shakeFrames().first();
    // Takes the tilt of the first frame but asks for one arc where that frame has none, so the
    // still picture shows movement too. The boxes span 7 to 99 and 132 to 224, which leaves the
    // gap for the coin at 101 to 123.
    D::handWithPhone(p, QPointF(7, 3), first.angle, false, 1, shakeFit());
    D::handWithPhone(p, QPointF(132, 3), first.angle, true, 1, shakeFit());
    D::disc(p, QRectF(101, 30, 22, 22), QColor(255, 214, 120), QColor(232, 160, 40));
    D::yen(p, QRectF(106.5, 35, 11, 12), P::white(), 1.8);
}

void smsPreview(QPainter& p, const QSizeF& s)
{
    const QRectF r = box(s).adjusted(0.5, 0.5, -0.5, -0.5);
    D::panel(p, box(s), 8, D::AllCorners, D::AllEdges, P::white(), P::greyLight());
    p.save();
    // The title bar is a plain rectangle; this clip gives it the round upper corners of the panel.
    p.setClipPath(D::roundedPath(r, 8));
    p.fillRect(QRectF(0, 0, s.width(), 30), D::vertical(QRectF(0, 0, 1, 30), P::redLight(), P::red()));
    p.restore();
    D::text(p, QRectF(0, 0, s.width(), 30), u"短信"_s, 14, true, P::white(), Qt::AlignCenter);
    p.save();
    // Maps x to 35 - x, so the chevron's range of 14 to 21 falls on itself: it is flipped in place
    // to point left. The move has to come before the mirroring.
    p.translate(21 + 14, 0);
    p.scale(-1, 1);   // a back chevron
    D::chevron(p, QRectF(14, 9, 7, 12), P::white(), 1.6);
    p.restore();
    // Incoming message with the one-time password picked out.
    const QRectF bubble(14, 44, 200, 70);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(236, 236, 238));
    p.drawRoundedRect(bubble, 12, 12);
    QPainterPath tail;
    tail.moveTo(bubble.left() + 4, bubble.bottom() - 14);
    tail.lineTo(bubble.left() - 4, bubble.bottom());
    tail.lineTo(bubble.left() + 14, bubble.bottom() - 4);
    tail.closeSubpath();
    // Painted in the same opaque colour as the bubble, so the overlap leaves no seam.
    p.drawPath(tail);
    D::text(p, bubble.adjusted(12, 8, -12, -8), u"【Norvane银行】动态密码"_s, 12, false, P::greyDark(),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
    // Shares the inner rectangle of the line above it, x 26 to 202 and y 52 to 106; one text is
    // aligned to its top and the other to its bottom, which keeps them apart.
    D::text(p, bubble.adjusted(12, 8, -12, -8), u"386512"_s, 18, true, P::red(), Qt::AlignLeft | Qt::AlignBottom);
    const QRectF reply(150, 128, 120, 32);
    p.setBrush(P::withAlpha(P::green(), 40));
    p.drawRoundedRect(reply, 12, 12);
    // Two bars in place of a written reply, from x 162 to 258 and from 162 to 228; the second is
    // 30 points shorter.
    for (int i = 0; i < 2; ++i)
        D::hline(p, reply.left() + 12, reply.right() - 12 - i * 30, reply.top() + 10 + i * 10, P::withAlpha(P::green(), 160));
}

// Fills the table in the order in which --list prints it. Sizes are in points. Where caps are
// given, borders, shadows and round corners have to fit inside them, because the part between the
// caps is what gets stretched.
QList<PictureCatalog::Entry> buildEntries()
{
    using E = PictureCatalog::Entry;
    QList<E> list;
    // The drawing function is stored and runs later, after buildEntries has returned, so a lambda
    // passed here must not capture local variables by reference.
    auto add = [&](const QString& name, int w, int h, QMargins c, std::function<void(QPainter&, const QSizeF&)> f) {
        list.append(E{name, QSize(w, h), c, std::move(f)});
    };
    // Null margins mark a picture without caps; --list then prints only its name and size.
    const QMargins none;

    // Launch, home and shell.
    add(u"Default.png"_s, 320, 568, none, launchPicture);
    add(u"Icon.png"_s, 57, 57, none, appIcon);
    add(u"common_img_bg.png"_s, 320, 568, none, appBackground);
    add(u"common_img_navBar.png"_s, 320, 44, none, navBar);
    add(u"home_icon_norvane1.png"_s, 320, 295, none, homeBanner);
    add(u"home_icon_norvane2.png"_s, 144, 44, none, homeLogo);
    add(u"home_btn_pay.png"_s, 52, 52, none, homePay);
    add(u"home_btn_receipt.png"_s, 52, 52, none, homeReceipt);
    add(u"home_btn_record.png"_s, 52, 52, none, homeRecord);
    add(u"home_btn_setting_normal.png"_s, 36, 32, none, [](QPainter& p, const QSizeF&) {
        // Each bar gets a dark copy half a point to the right and one point lower, drawn first so
        // that the white bar lies on it.
        for (int i = 0; i < 3; ++i) {
            p.fillRect(QRectF(9, 10.5 + i * 6, 19, 2.6), P::withAlpha(P::redDeep(), 90));
            p.fillRect(QRectF(8.5, 9.5 + i * 6, 19, 2.6), P::white());
        }
    });
    add(u"home_btn_logout_normal.png"_s, 32, 32, none, [](QPainter& p, const QSizeF&) {
        // Draws the symbol twice, first shifted and dark as a shadow, then white on top; the order
        // of the pairs matters.
        for (const auto& [offset, colour] : {std::pair{QPointF(0.5, 1), P::withAlpha(P::redDeep(), 90)},
                                             std::pair{QPointF(0, 0), P::white()}}) {
            p.setPen(D::roundPen(colour, 2.6));
            p.setBrush(Qt::NoBrush);
            // Qt wants sixteenths of a degree. The arc starts at 125 and sweeps 290 degrees to
            // 415, that is 55, which leaves a 70-degree gap centred on the top for the upright
            // line.
            p.drawArc(QRectF(7, 7.5, 18, 18).translated(offset), 125 * 16, 290 * 16);
            p.drawLine(QPointF(16, 5.5) + offset, QPointF(16, 15) + offset);
        }
    });

    // Navigation-bar and general buttons.
    add(u"common_btn_back.png"_s, 52, 31, none, backButton);
    add(u"common_btn_roundedRect.png"_s, 52, 31, caps(0, 6, 0, 6),
        [](QPainter& p, const QSizeF& s) { D::barButton(p, box(s), 5); });
    add(u"common_btn_blueRoundedRect.png"_s, 60, 30, caps(0, 6, 0, 6),
        [](QPainter& p, const QSizeF& s) { D::redButton(p, box(s), 5); });
    add(u"common_btn_bigRoundedRect.png"_s, 310, 45, caps(0, 12, 0, 12),
        [](QPainter& p, const QSizeF& s) { D::redButton(p, box(s), 6); });
    add(u"common_btn_bigWhiteRoundedRect.png"_s, 310, 45, caps(20, 40, 20, 40), [](QPainter& p, const QSizeF& s) {
        D::panel(p, QRectF(0, 0, s.width(), s.height() - 1), 6, D::AllCorners, D::AllEdges, P::white(), P::greyLight());
        p.save();
        // Only the last point row may be painted. The same rounded shape, one point lower, then
        // shows as a thin shadow under the panel: at 45 points the panel covers 0 to 44 and the
        // shadow 44 to 45.
        p.setClipRect(QRectF(0, s.height() - 1, s.width(), 1));
        p.setPen(Qt::NoPen);
        p.setBrush(P::withAlpha(P::greyDark(), 40));
        p.drawPath(D::roundedPath(QRectF(0, 1, s.width(), s.height() - 1), 6));
        p.restore();
    });
    add(u"common_btn_alertViewBtn.png"_s, 103, 36, caps(3, 3, 3, 3),
        [](QPainter& p, const QSizeF& s) { D::lightButton(p, box(s), 3); });
    // Just taller than its largest caps, so that alerts always stretch it and
    // never squeeze its top band.
    add(u"common_img_alertViewBG.png"_s, 280, 152, caps(75, 100, 75, 100), alertBackground);
    add(u"common_icon_arrow.png"_s, 8, 13, none,
        [](QPainter& p, const QSizeF& s) { D::chevron(p, box(s), P::greyMid(), 2); });
    // The bottom cap of 450 leaves just the top 10 of 460 rows to stretch. The heading starts at y
    // 26, so nothing drawn may move up into those rows.
    add(u"common_img_direct.png"_s, 320, 460, caps(0, 0, 450, 0), guidePicture);

    // Grouped table cells: the last row of a group carries the shadow.
    add(u"common_cell_tableViewCell_Around.png"_s, 310, 54, caps(22, 15, 22, 15), [](QPainter& p, const QSizeF& s) {
        D::cell(p, box(s), D::AllCorners, D::AllEdges, false);
    });
    // A row that has another below it leaves out its bottom edge and asks for a separator instead,
    // so that two borders never meet between rows.
    add(u"common_cell_tableViewCell_Top.png"_s, 310, 50, caps(22, 15, 22, 15), [](QPainter& p, const QSizeF& s) {
        D::cell(p, box(s), D::TopCorners, D::TopEdge | D::SideEdges, true);
    });
    add(u"common_cell_tableViewCell_LeftAndRight.png"_s, 310, 46, caps(22, 15, 22, 15), [](QPainter& p, const QSizeF& s) {
        D::cell(p, box(s), 0, D::SideEdges, true);
    });
    add(u"common_cell_tableViewCell_Bottom.png"_s, 310, 50, caps(22, 15, 22, 15), [](QPainter& p, const QSizeF& s) {
        D::cell(p, box(s), D::BottomCorners, D::SideEdges | D::BottomEdge, false);
    });
    add(u"common_cell_tableViewHeader.png"_s, 310, 37, caps(0, 15, 0, 15), [](QPainter& p, const QSizeF& s) {
        D::panel(p, box(s), 8, D::TopCorners, D::AllEdges,
                 D::vertical(box(s), QColor(252, 252, 252), QColor(236, 236, 236)), P::greyLight());
    });

    // Login and device binding.
    add(u"login_field_input.png"_s, 240, 44, caps(15, 50, 15, 50),
        [](QPainter& p, const QSizeF& s) { D::field(p, box(s), 6, 3); });
    add(u"login_btn_sortNameNor.png"_s, 25, 25, none, [](QPainter& p, const QSizeF&) {
        D::panel(p, QRectF(2, 2, 21, 21), 4, D::AllCorners, D::AllEdges, P::white(), QColor(170, 170, 170));
    });
    // Uses the same box as the unselected picture, so that the box keeps its place when the state
    // changes.
    add(u"login_btn_sortNameSel.png"_s, 25, 25, none, [](QPainter& p, const QSizeF&) {
        D::panel(p, QRectF(2, 2, 21, 21), 4, D::AllCorners, D::AllEdges,
                 D::vertical(QRectF(2, 2, 21, 21), P::redLight(), P::red()), P::redDark());
        D::check(p, QRectF(5, 5, 15, 15), P::white(), 2.4);
    });
    add(u"refresh_ValificationCode.png"_s, 57, 24, none, [](QPainter& p, const QSizeF& s) {
        D::lightButton(p, box(s), 3);
        D::refreshArrows(p, QPointF(s.width() / 2, s.height() / 2), 6.5, P::red(), 1.8);
    });
    add(u"otp_input_fieldBg.png"_s, 110, 30, caps(8, 8, 8, 8),
        [](QPainter& p, const QSizeF& s) { D::field(p, box(s), 4, 3); });
    add(u"otp_btn_refresh.png"_s, 80, 30, caps(8, 8, 8, 8),
        [](QPainter& p, const QSizeF& s) { D::lightButton(p, box(s), 4); });

    // Paying and receiving.
    for (int frame = 1; frame <= 3; ++frame) {
        // File names count from 1 but the list from 0, so frame 1 takes the 8-degree tilt. The
        // lambdas copy f, which is gone by the time they draw.
        const D::HandFrame f = shakeFrames()[frame - 1];
        add(u"common_shake_icon_left_%1.png"_s.arg(frame), 92, 100, none, [=](QPainter& p, const QSizeF&) {
            D::handWithPhone(p, QPointF(0, 0), f.angle, false, f.motionArcs, shakeFit());
        });
        add(u"common_shake_icon_right_%1.png"_s.arg(frame), 92, 100, none, [=](QPainter& p, const QSizeF&) {
            D::handWithPhone(p, QPointF(0, 0), f.angle, true, f.motionArcs, shakeFit());
        });
    }
    add(u"receipt_icon_shake.png"_s, 224, 107, none, shakeHands);
    add(u"pay_icon_notFound.png"_s, 100, 100, none, [](QPainter& p, const QSizeF&) {
        p.setPen(Qt::NoPen);
        p.setBrush(P::greySoft());
        p.drawEllipse(QRectF(4, 4, 92, 92));
        D::magnifier(p, QRectF(22, 22, 58, 58), P::greyMid(), 4.5);
        D::text(p, QRectF(26, 24, 38.5, 38.5), u"?"_s, 26, true, P::red(), Qt::AlignCenter);
    });
    add(u"pay_icon_result.png"_s, 80, 80, none, [](QPainter& p, const QSizeF&) {
        D::disc(p, QRectF(2, 2, 76, 76), P::greenLight(), P::green());
        p.setPen(QPen(P::withAlpha(P::white(), 110), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(7, 7, 66, 66));
        D::check(p, QRectF(20, 20, 40, 40), P::white(), 6);
    });
    add(u"receipt_icon_didSend.png"_s, 60, 60, none, [](QPainter& p, const QSizeF&) {
        D::disc(p, QRectF(2, 2, 56, 56), P::greenLight(), P::green());
        D::paperPlane(p, QRectF(15, 17, 30, 26), P::white());
    });
    add(u"receipt_icon_set.png"_s, 60, 60, none, [](QPainter& p, const QSizeF&) {
        p.setPen(Qt::NoPen);
        p.setBrush(P::greySoft());
        p.drawEllipse(QRectF(1, 1, 58, 58));
        D::card(p, QRectF(11, 17, 34, 23), P::greyMid(), P::greyLight(), 2, P::white());
        // A white disc of radius 11 under the gear of radius 9 clears a ring of 2 points, which
        // sets the gear off from the card behind it.
        p.setBrush(P::white());
        p.drawEllipse(QPointF(42, 41), 11, 11);
        D::gear(p, QPointF(42, 41), 9, P::red());
    });
    add(u"receipt_icon_selected.png"_s, 20, 20, none, [](QPainter& p, const QSizeF&) {
        D::disc(p, QRectF(1, 1, 18, 18), P::redLight(), P::red());
        D::check(p, QRectF(4.5, 4.5, 11, 11), P::white(), 2);
    });
    add(u"receipt_icon_person.png"_s, 30, 30, none, [](QPainter& p, const QSizeF&) {
        p.setPen(Qt::NoPen);
        p.setBrush(P::redTint());
        p.drawEllipse(QRectF(1, 1, 28, 28));
        p.save();
        // Cuts the figure at the edge of the round ground, as the lower corners of its rectangle
        // reach outside the circle. The lambda is called at once, because addEllipse returns
        // nothing that could be passed on.
        p.setClipPath([] { QPainterPath c; c.addEllipse(QRectF(1, 1, 28, 28)); return c; }());
        D::person(p, QRectF(5, 5, 20, 24), P::red());
        p.restore();
    });
    add(u"receipt_btn_request.png"_s, 90, 30, caps(8, 8, 8, 8),
        [](QPainter& p, const QSizeF& s) { D::lightButton(p, box(s), 4); });
    add(u"receipt_image_shakeBg.png"_s, 300, 80, caps(20, 20, 20, 20), [](QPainter& p, const QSizeF& s) {
        const QRectF r = box(s);
        // Three faint layers, each smaller than the one before, add up to a shadow that darkens
        // towards the panel. Their insets at the sides are 0, 1 and 2 points; the panel, inset by
        // 3 at the sides and 4 at the bottom, hides the rest. All of it stays inside the 20-point
        // caps.
        for (int i = 3; i >= 1; --i) {
            p.setPen(Qt::NoPen);
            p.setBrush(P::withAlpha(P::greyDark(), 14));
            p.drawPath(D::roundedPath(r.adjusted(3 - i, 3 - i + 1, -(3 - i), -(3 - i) + 0), 10 + i));
        }
        D::panel(p, r.adjusted(3, 3, -3, -4), 10, D::AllCorners, D::AllEdges, P::white(), P::greyLight());
    });

    // Records and search.
    add(u"recordSearch_btn_selectStatus.png"_s, 160, 33, caps(0, 10, 0, 10), [](QPainter& p, const QSizeF& s) {
        p.fillRect(box(s), D::vertical(box(s), P::redLight(), P::red()));
        // Row 30 of 33 is the dark line, directly above the 2-point strip that fills rows 31 and
        // 32.
        D::hline(p, 0, s.width(), s.height() - 3, P::redDark());
        p.fillRect(QRectF(0, s.height() - 2, s.width(), 2), P::redDeep());
    });
    add(u"recordSearch_btn_normalStatus.png"_s, 160, 33, caps(0, 10, 0, 10), [](QPainter& p, const QSizeF& s) {
        p.fillRect(box(s), D::vertical(box(s), QColor(252, 252, 252), QColor(234, 234, 234)));
        D::hline(p, 0, s.width(), s.height() - 1, P::greyLight());
        // The divider is the last column, inside the right cap of 10, so it stays one point wide
        // when the button is stretched.
        D::vline(p, s.width() - 1, 6, s.height() - 6, P::greyLight());
    });
    add(u"recordSearch_select_btn_selectStatus.png"_s, 16, 16, none, [](QPainter& p, const QSizeF&) {
        D::disc(p, QRectF(0.5, 0.5, 15, 15), P::redLight(), P::red());
        p.setPen(Qt::NoPen);
        p.setBrush(P::white());
        p.drawEllipse(QPointF(8, 8), 3, 3);
    });
    add(u"recordSearch_select_btn_normalStatus.png"_s, 16, 16, none, [](QPainter& p, const QSizeF&) {
        p.setPen(QPen(QColor(180, 180, 180), 1.5));
        p.setBrush(P::white());
        // The pen adds 0.75 on each side, so the ring reaches from 0.5 to 15.5, just like the
        // selected disc, and the button does not change size.
        p.drawEllipse(QRectF(1.25, 1.25, 13.5, 13.5));
    });

    // Settings menu.
    add(u"setting_img_settingBG.png"_s, 320, 568, none, settingBackground);
    add(u"setting_cell_selectEffect.png"_s, 260, 45, caps(0, 10, 0, 10), [](QPainter& p, const QSizeF& s) {
        // Slightly translucent, so that a little of the menu's background shows through the
        // highlight.
        p.fillRect(box(s), D::vertical(box(s), P::withAlpha(P::red(), 220), P::withAlpha(P::redDark(), 220)));
    });
    add(u"setting_cell_settingTableViewLine.png"_s, 260, 2, caps(0, 10, 0, 10), [](QPainter& p, const QSizeF& s) {
        // A dark row above a lighter one looks like an engraved groove; this needs both points of
        // the picture's height.
        D::hline(p, 0, s.width(), 0, QColor(30, 32, 35));
        D::hline(p, 0, s.width(), 1, QColor(98, 102, 108));
    });
    // The position here becomes kind in settingIcon: "faq" is 3 and draws the question mark. A new
    // name must go at the end and needs its own case.
    const QStringList icons = {u"receipt"_s, u"share"_s, u"like"_s, u"faq"_s, u"feedback"_s, u"about"_s};
    for (int i = 0; i < icons.size(); ++i)
        add(u"setting_icon_%1.png"_s.arg(icons[i]), 19, 19, none,
            [=](QPainter& p, const QSizeF& s) { settingIcon(p, s, i); });

    // Questions and answers.
    add(u"setting_faq_cell.png"_s, 320, 53, caps(0, 10, 0, 10), [](QPainter& p, const QSizeF& s) {
        p.fillRect(box(s), P::white());
        D::hline(p, 0, s.width(), s.height() - 1, P::greySoft());
    });
    add(u"setting_faq_cell_high.png"_s, 320, 53, caps(0, 10, 0, 10), [](QPainter& p, const QSizeF& s) {
        p.fillRect(box(s), P::redTint());
        D::hline(p, 0, s.width(), s.height() - 1, P::greySoft());
    });
    add(u"MyAccountBook_BottomTable_Class_img.png"_s, 320, 24, none, [](QPainter& p, const QSizeF& s) {
        p.fillRect(QRectF(0, 0, s.width(), 6), D::vertical(QRectF(0, 0, 1, 6), P::withAlpha(P::greyDark(), 40),
                                                            P::withAlpha(P::greyDark(), 0)));
        p.setPen(Qt::NoPen);
        // Three dots 10 points apart around the middle, at x 150, 160 and 170, with only the
        // centre one in red.
        for (int i = -1; i <= 1; ++i) {
            p.setBrush(i == 0 ? P::red() : P::greyLight());
            p.drawEllipse(QPointF(s.width() / 2 + i * 10, 15), 2, 2);
        }
    });
    // The @2x is just a part of this name. The size is in points like all the others, and render()
    // enlarges it in the same way.
    add(u"setting_faq_detail_top@2x.png"_s, 310, 50, none, [](QPainter& p, const QSizeF& s) {
        D::panel(p, box(s), 8, D::TopCorners, D::TopEdge | D::SideEdges,
                 D::vertical(box(s), QColor(255, 249, 247), P::redTint()), P::greyLight());
        p.fillRect(QRectF(1, 12, 4, s.height() - 24), P::red());
    });
    add(u"setting_faq_detail_bottom@2x.png"_s, 310, 53, caps(2, 15, 15, 15), [](QPainter& p, const QSizeF& s) {
        D::cell(p, box(s), D::BottomCorners, D::SideEdges | D::BottomEdge, false);
        // Drawn after the cell so that it lies on top; its one row stays within the top cap of 2.
        D::hline(p, 10, s.width() - 10, 0, P::greySoft());
    });
    // The caps of 2 hold the grey and white rows at the top and the grey row at the bottom;
    // between them is one plain colour that can be stretched freely.
    add(u"bg2#2_0_2_0#.png"_s, 320, 177, caps(2, 0, 2, 0), [](QPainter& p, const QSizeF& s) {
        p.fillRect(box(s), QColor(248, 248, 248));
        D::hline(p, 0, s.width(), 0, P::greyLight());
        D::hline(p, 0, s.width(), 1, P::white());
        D::hline(p, 0, s.width(), s.height() - 1, P::greyLight());
    });
    add(u"smsPreviewFaq.png"_s, 285, 177, none, smsPreview);
    return list;
}
} // namespace

const QList<PictureCatalog::Entry>& PictureCatalog::entries()
{
    // Built at the first call and kept until the program ends. Nothing changes the list
    // afterwards, so references to its entries stay valid.
    static const QList<Entry> list = buildEntries();
    return list;
}

const PictureCatalog::Entry* PictureCatalog::find(const QString& name)
{
    // Compares the full name, including its ending and case, one entry after the other. The result
    // points into the shared list and must not be deleted; an unknown name gives nullptr.
    for (const Entry& e : entries()) {
        if (e.name == name)
            return &e;
    }
    return nullptr;
}

QImage PictureCatalog::render(const Entry& entry)
{
    // The image has kScale pixels per point in both directions, so with a kScale of 2 a 52 x 31
    // button becomes 104 x 62 pixels.
    QImage image(entry.points * kScale, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and many pictures leave parts unpainted, so it has to
    // be cleared before drawing.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // From here on one unit is one point, which is why the entry is given its size in points and
    // not the image size.
    p.scale(kScale, kScale);
    entry.draw(p, QSizeF(entry.points));
    // Ends painting before the image is handed back; the painter would otherwise still be active
    // on it at the return.
    p.end();
    return image;
}
