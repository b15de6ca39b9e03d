#include "contactsheet.h"

#include "drawkit.h"
#include "palette.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace {
constexpr int kGap = 14;
constexpr int kCaption = 26;

// The stretched preview of a picture: wider and taller, on the axes its
// caps stretch, by enough to show a seam.
QSizeF stretchedSize(const PictureCatalog::Entry& e)
{
    QSizeF s = e.points;
    if (e.caps.left() + e.caps.right() > 0)
        s.setWidth(s.width() + qMin<qreal>(s.width(), 120));
    if (e.caps.top() + e.caps.bottom() > 0)
        s.setHeight(s.height() + qMin<qreal>(s.height() / 2, 40));
    return s;
}

bool stretchable(const PictureCatalog::Entry& e)
{
    return !e.caps.isNull();
}
} // namespace

void ContactSheet::drawStretched(QPainter& p, const QImage& image, const QMargins& caps, const QRectF& target)
{
    const int k = PictureCatalog::kScale;
    const QRectF src(QPointF(0, 0), QSizeF(image.size()) / k);
    const qreal xs[] = {0, qreal(caps.left()), src.width() - caps.right(), src.width()};
    const qreal ys[] = {0, qreal(caps.top()), src.height() - caps.bottom(), src.height()};
    const qreal xt[] = {target.left(), target.left() + caps.left(), target.right() - caps.right(), target.right()};
    const qreal yt[] = {target.top(), target.top() + caps.top(), target.bottom() - caps.bottom(), target.bottom()};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRectF from(xs[col] * k, ys[row] * k, (xs[col + 1] - xs[col]) * k, (ys[row + 1] - ys[row]) * k);
            const QRectF to(xt[col], yt[row], xt[col + 1] - xt[col], yt[row + 1] - yt[row]);
            if (from.width() > 0 && from.height() > 0 && to.width() > 0 && to.height() > 0)
                p.drawImage(to, image, from);
        }
    }
}

QImage ContactSheet::render(const QList<PictureCatalog::Entry>& entries, int widthPoints, int scale)
{
    struct Placed
    {
        const PictureCatalog::Entry* entry;
        QImage image;
        QRectF tile;
    };
    QList<Placed> placed;
    qreal x = kGap, y = kGap + 30, rowHeight = 0;
    for (const PictureCatalog::Entry& e : entries) {
        QSizeF content = e.points;
        if (stretchable(e)) {
            const QSizeF wide = stretchedSize(e);
            content = QSizeF(content.width() + kGap + wide.width(), qMax(content.height(), wide.height()));
        }
        const QSizeF tile(qMax<qreal>(content.width() + 16, 150), content.height() + 16 + kCaption);
        if (x + tile.width() > widthPoints - kGap && x > kGap) {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        placed.append({&e, PictureCatalog::render(e), QRectF(QPointF(x, y), tile)});
        x += tile.width() + kGap;
        rowHeight = qMax(rowHeight, tile.height());
    }
    const qreal height = y + rowHeight + kGap;

    QImage sheet(QSize(widthPoints, int(height)) * scale, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(60, 62, 66));
    QPainter p(&sheet);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    p.scale(scale, scale);
    DrawKit::text(p, QRectF(kGap, 6, widthPoints, 26),
                  u"tumopay pictures (%1); stretchable ones also shown stretched by their caps"_s.arg(entries.size()),
                  16, true, Palette::white(), Qt::AlignLeft | Qt::AlignVCenter);
    for (const Placed& pl : std::as_const(placed)) {
        // A checked tile shows white, grey and transparent parts alike.
        p.save();
        p.setClipRect(pl.tile);
        p.fillRect(pl.tile, QColor(196, 198, 202));
        for (qreal ty = pl.tile.top(); ty < pl.tile.bottom(); ty += 8) {
            for (qreal tx = pl.tile.left() + (int((ty - pl.tile.top()) / 8) % 2) * 8; tx < pl.tile.right(); tx += 16)
                p.fillRect(QRectF(tx, ty, 8, 8), QColor(112, 114, 118));
        }
        p.restore();
        p.fillRect(QRectF(pl.tile.left(), pl.tile.bottom() - kCaption, pl.tile.width(), kCaption), QColor(36, 38, 41));
        const QPointF at = pl.tile.topLeft() + QPointF(8, 8);
        const QSizeF pts = pl.entry->points;
        p.drawImage(QRectF(at, pts), pl.image);
        if (stretchable(*pl.entry)) {
            const QSizeF wide = stretchedSize(*pl.entry);
            drawStretched(p, pl.image, pl.entry->caps, QRectF(at + QPointF(pts.width() + kGap, 0), wide));
        }
        DrawKit::text(p, QRectF(pl.tile.left() + 4, pl.tile.bottom() - kCaption, pl.tile.width() - 8, kCaption),
                      u"%1  %2×%3"_s.arg(pl.entry->name).arg(pts.width()).arg(pts.height()), 11, false,
                      Palette::white(), Qt::AlignLeft | Qt::AlignVCenter);
    }
    p.end();
    return sheet;
}
