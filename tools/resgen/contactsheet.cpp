/*
 * Paints a sheet for judging the generated pictures by eye: three mock screens in a row, then one
 * captioned tile for each entry. ContactSheet::render first lays out the tiles, because the
 * sheet's height depends on them, then creates the image and paints mocks and tiles. The mocks
 * fetch pictures by name from PictureCatalog, while the tiles use the entries passed in; both
 * stretch through drawStretched. Coordinates are in points, and picture pixels are divided by
 * PictureCatalog::kScale to match.
 */
#include "contactsheet.h"

#include "drawkit.h"
#include "palette.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace {
constexpr int kGap = 14;
// Height of the name strip at the bottom of a tile, which is counted in the tile's height.
constexpr int kCaption = 26;

// The stretched preview of a picture: wider and taller, on the axes its
// caps stretch, by enough to show a seam.
QSizeF stretchedSize(const PictureCatalog::Entry& e)
{
    // An axis without caps keeps its size. With caps on both axes, 40 x 30 becomes 80 x 45, and
    // 200 x 100 becomes 320 x 140, where both limits take effect.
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

// Gives a null image for a name the catalog does not have, and a null image draws nothing. The
// picture is rendered anew at each call, so code that needs both its size and its pixels keeps the
// result.
QImage picture(const QString& name)
{
    const PictureCatalog::Entry* e = PictureCatalog::find(name);
    return e ? PictureCatalog::render(*e) : QImage();
}

void put(QPainter& p, const QString& name, QPointF at)
{
    const QImage img = picture(name);
    p.drawImage(QRectF(at, QSizeF(img.size()) / PictureCatalog::kScale), img);
}

// Scales the whole picture to r without regard to caps or proportions; putStretched is the one
// that keeps the corners intact.
void putIn(QPainter& p, const QString& name, const QRectF& r)
{
    p.drawImage(r, picture(name));
}

void putStretched(QPainter& p, const QString& name, const QMargins& caps, const QRectF& r)
{
    ContactSheet::drawStretched(p, picture(name), caps, r);
}

void statusBar(QPainter& p)
{
    p.fillRect(QRectF(0, 0, 320, 20), QColor(20, 20, 20));
    DrawKit::text(p, QRectF(0, 0, 320, 20), u"9:41"_s, 12, true, Palette::white(), Qt::AlignCenter);
}

// The status bar, then the screen below it on its background; the painter
// is saved, moved below the bar and clipped to the screen until restore().
void beginScreen(QPainter& p, const QString& background)
{
    // The bar is painted before the shift, in the coordinates of the full 568-point screen; the
    // 548 points below it become the area whose origin the callers draw from.
    statusBar(p);
    p.save();
    p.translate(0, 20);
    // This replaces the clip set by render instead of narrowing it. The save above brings the
    // outer clip back on restore().
    p.setClipRect(QRectF(0, 0, 320, 548));
    putIn(p, background, QRectF(0, 0, 320, 548));
}

// Caps in the order the layouts give them.
QMargins caps(int top, int left, int bottom, int right) { return {left, top, right, bottom}; }
} // namespace

// Has three buttons in a band from 295, a pair of lines below it and a logo under those. The
// restore at the end matches the save in beginScreen; without it the shift and clip would leak to
// the caller.
void ContactSheet::drawHomeMock(QPainter& p)
{
    beginScreen(p, u"common_img_bg.png"_s);
    put(p, u"home_icon_norvane1.png"_s, QPointF(0, 0));
    const struct { const char* image; QString title; qreal x, w; } buttons[] = {
        {"home_btn_pay.png", u"付款"_s, 0, 105}, {"home_btn_receipt.png", u"收款"_s, 107, 106},
        {"home_btn_record.png", u"记录查询"_s, 215, 105}};
    for (const auto& b : buttons) {
        const QImage img = picture(QString::fromLatin1(b.image));
        const QSizeF s = QSizeF(img.size()) / PictureCatalog::kScale;
        // Centres picture, an 8-point gap and a 19-point title as one block in 90 points. A
        // picture 43 points high leaves 20 to share, so it starts at 305 and its title at 356.
        const qreal top = 295 + (90 - s.height() - 8 - 19) / 2;
        p.drawImage(QRectF(QPointF(b.x + (b.w - s.width()) / 2, top), s), img);
        DrawKit::text(p, QRectF(b.x, top + s.height() + 8, b.w, 19), b.title, 16, false, Palette::red(), Qt::AlignCenter);
    }
    // The buttons leave gaps of two points, 105 to 107 and 213 to 215, which a grey and a white
    // line fill side by side to look engraved.
    for (qreal x : {105.0, 213.0}) {
        DrawKit::vline(p, x, 295, 390, Palette::greyLight());
        DrawKit::vline(p, x + 1, 295, 390, Palette::white());
    }
    DrawKit::hline(p, 0, 320, 390, Palette::greyLight());
    DrawKit::hline(p, 0, 320, 391, Palette::white());
    // The logo is centred in a band of 68 points that starts at 392, right below the two one-point
    // lines at 390 and 391.
    const QImage logo = picture(u"home_icon_norvane2.png"_s);
    const QSizeF ls = QSizeF(logo.size()) / PictureCatalog::kScale;
    p.drawImage(QRectF(QPointF((320 - ls.width()) / 2, 392 + (68 - ls.height()) / 2), ls), logo);
    put(p, u"home_btn_setting_normal.png"_s, QPointF(0, 20));
    put(p, u"home_btn_logout_normal.png"_s, QPointF(275, 20));
    p.restore();
}

void ContactSheet::drawFormMock(QPainter& p)
{
    beginScreen(p, u"common_img_bg.png"_s);
    put(p, u"common_img_navBar.png"_s, QPointF(0, 0));
    const QRectF back(6, 6.5, 52, 31);
    put(p, u"common_btn_back.png"_s, back.topLeft());
    DrawKit::text(p, back.adjusted(5, 0, 0, 0), u"返回"_s, 13, true, Palette::white(), Qt::AlignCenter);
    DrawKit::text(p, QRectF(0, 0, 320, 44), u"记录查询"_s, 18, true, Palette::white(), Qt::AlignCenter);
    const QRectF query(256, 6.5, 58, 31);
    putIn(p, u"common_btn_roundedRect.png"_s, query);
    DrawKit::text(p, query, u"查询"_s, 13, true, Palette::white(), Qt::AlignCenter);
    put(p, u"recordSearch_btn_selectStatus.png"_s, QPointF(0, 49));
    put(p, u"recordSearch_btn_normalStatus.png"_s, QPointF(160, 49));
    DrawKit::text(p, QRectF(0, 49, 160, 33), u"付款记录"_s, 14, true, Palette::white(), Qt::AlignCenter);
    DrawKit::text(p, QRectF(160, 49, 160, 33), u"当前收款记录"_s, 14, false, Palette::greyDark(), Qt::AlignCenter);

    // From here y is the top edge of the next block, and each block adds its own height and gap.
    // The header at 92 takes 37, so the rows start at 129; with heights of 44, 44 and 50 they end
    // at 267.
    qreal y = 92;
    put(p, u"common_cell_tableViewHeader.png"_s, QPointF(5, y));
    const QString heads[] = {u"交易日期"_s, u"金额"_s, u"收款人"_s, u"状态"_s};
    // Left edges of the four columns, shared by the headings and the rows so that they line up.
    const qreal hx[] = {5, 90, 170, 255};
    for (int i = 0; i < 4; ++i)
        DrawKit::text(p, QRectF(hx[i] + 5, y, 80, 37), heads[i], 13, false, Palette::greyDark(), Qt::AlignCenter);
    y += 37;
    for (int row = 0; row < 3; ++row) {
        const bool last = row == 2;
        // The last row uses the bottom piece of the group and is 6 points taller. Its texts are
        // centred in the height less those 6 points, which keeps them at the same distance from
        // the row's top as in the rows above.
        const qreal h = last ? 50 : 44;
        putStretched(p, last ? u"common_cell_tableViewCell_Bottom.png"_s : u"common_cell_tableViewCell_LeftAndRight.png"_s,
                     caps(22, 15, 22, 15), QRectF(5, y, 310, h));
        const QString cells[] = {u"2013-05-0%1"_s.arg(row + 1), u"%1.00"_s.arg(120 * (row + 1)), u"张三"_s,
                                 row == 1 ? u"失败"_s : u"成功"_s};
        for (int i = 0; i < 4; ++i)
            DrawKit::text(p, QRectF(hx[i] + 5, y, 80, h - (last ? 6 : 0)), cells[i], 13, false,
                          i == 3 && row != 1 ? Palette::green() : Palette::greyDark(), Qt::AlignCenter);
        y += h;
    }
    y += 14;
    // The top piece and the bottom piece, placed 50 points further down without a gap, form one
    // group of two rows.
    putStretched(p, u"common_cell_tableViewCell_Top.png"_s, caps(22, 15, 22, 15), QRectF(5, y, 310, 50));
    DrawKit::text(p, QRectF(20, y, 200, 50), u"付款账户:"_s, 14, false, Palette::greyDark(), Qt::AlignLeft | Qt::AlignVCenter);
    put(p, u"common_icon_arrow.png"_s, QPointF(292, y + 18));
    y += 50;
    putStretched(p, u"common_cell_tableViewCell_Bottom.png"_s, caps(22, 15, 22, 15), QRectF(5, y, 310, 50));
    DrawKit::text(p, QRectF(20, y, 200, 48), u"付款金额:"_s, 14, false, Palette::greyDark(), Qt::AlignLeft | Qt::AlignVCenter);
    y += 60;
    putStretched(p, u"login_field_input.png"_s, caps(15, 50, 15, 50), QRectF(5.5, y, 309, 44));
    DrawKit::text(p, QRectF(16, y, 280, 44), u"请输入用户名"_s, 14, false, Palette::greyLight(), Qt::AlignLeft | Qt::AlignVCenter);
    y += 54;
    putIn(p, u"common_btn_bigRoundedRect.png"_s, QRectF(5, y, 310, 45));
    DrawKit::text(p, QRectF(5, y, 310, 45), u"继续付款"_s, 16, true, Palette::white(), Qt::AlignCenter);
    y += 60;
    putStretched(p, u"common_btn_bigWhiteRoundedRect.png"_s, caps(20, 40, 20, 40), QRectF(5, y, 150, 45));
    putStretched(p, u"common_btn_bigWhiteRoundedRect.png"_s, caps(20, 40, 20, 40), QRectF(165, y, 150, 45));
    DrawKit::text(p, QRectF(5, y, 150, 45), u"删除"_s, 16, false, QColor(0, 0, 0), Qt::AlignCenter);
    DrawKit::text(p, QRectF(165, y, 150, 45), u"修改"_s, 16, false, QColor(0, 0, 0), Qt::AlignCenter);
    // Ends the shift and clip from beginScreen, so the dimming that follows covers the status bar
    // as well and the alert is placed from the top of the full screen.
    p.restore();

    // An alert over the screen, stretched by its top cap as alerts are.
    p.fillRect(QRectF(0, 0, 320, 568), QColor(0, 0, 0, 70));
    const QRectF alert(20, 330, 280, 160);
    const QImage bg = picture(u"common_img_alertViewBG.png"_s);
    // The bottom cap is chosen so that a single row of one point is left to stretch. For a picture
    // 100 points high the caps are 20 and 79, and the row from 20 to 21 grows to 61 points in the
    // 160-point alert. Side caps of 0 make the full width stretch as one column.
    drawStretched(p, bg, caps(20, 0, int(bg.height() / PictureCatalog::kScale) - 21, 0), alert);
    DrawKit::text(p, alert.adjusted(0, 14, 0, 0), u"提示"_s, 16, true, QColor(0, 0, 0), Qt::AlignHCenter | Qt::AlignTop);
    DrawKit::text(p, alert.adjusted(10, 44, -10, -60), u"付款金额不能为空"_s, 17, false, Palette::greyDark(), Qt::AlignCenter);
    // Centred across the alert: (280 - 103) / 2 gives 88.5, so the button starts at 108.5.
    const QRectF ok(alert.left() + (alert.width() - 103) / 2, alert.bottom() - 50, 103, 36);
    putStretched(p, u"common_btn_alertViewBtn.png"_s, caps(3, 3, 3, 3), ok);
    DrawKit::text(p, ok, u"确定"_s, 16, false, QColor(0, 0, 0), Qt::AlignCenter);
}

// Shows the menu as an open drawer with the home screen pushed to the right. The rows are 45
// points high and start at 20, so the sixth begins at 245.
void ContactSheet::drawMenuMock(QPainter& p)
{
    beginScreen(p, u"setting_img_settingBG.png"_s);
    const QString titles[] = {u"收款账户管理"_s, u"分享给好友"_s, u"去评分"_s, u"常见问题"_s, u"意见反馈"_s, u"关于"_s};
    const QString icons[] = {u"receipt"_s, u"share"_s, u"like"_s, u"faq"_s, u"feedback"_s, u"about"_s};
    for (int row = 0; row < 6; ++row) {
        const qreal y = 20 + row * 45;
        // The second row is shown as selected. The effect is painted before the icon and title so
        // that it lies beneath them.
        if (row == 1)
            put(p, u"setting_cell_selectEffect.png"_s, QPointF(0, y));
        put(p, u"setting_icon_%1.png"_s.arg(icons[row]), QPointF(10, y + 14));
        DrawKit::text(p, QRectF(39, y, 180, 45), titles[row], 15, true, Palette::white(), Qt::AlignLeft | Qt::AlignVCenter);
        put(p, u"common_icon_arrow.png"_s, QPointF(232, y + 16));
        put(p, u"setting_cell_settingTableViewLine.png"_s, QPointF(0, y + 43));
    }
    // The home screen pushed aside by the open drawer.
    p.translate(260, 0);
    // After the shift, negative x lies just left of the home screen, so this shades the drawer's
    // points 254 to 260 like a shadow at the edge.
    p.fillRect(QRectF(-6, 0, 6, 548), QColor(0, 0, 0, 60));
    // The clip was set before the shift and does not move with it, so only the left 60 of these
    // 320 points show.
    putIn(p, u"common_img_bg.png"_s, QRectF(0, 0, 320, 548));
    put(p, u"home_icon_norvane1.png"_s, QPointF(0, 0));
    p.restore();
}

// Cuts the image along its caps into three columns and three rows and draws the nine pieces one by
// one. Corners keep their size, edges stretch along one axis and the middle along both. A picture
// 40 points wide with side caps of 15 drawn into 310 gives columns of 15, 280 and 15.
void ContactSheet::drawStretched(QPainter& p, const QImage& image, const QMargins& caps, const QRectF& target)
{
    const int k = PictureCatalog::kScale;
    // The cut lines are kept in points, the unit of the caps; the multiplication by k in the loop
    // turns them back into image pixels.
    const QRectF src(QPointF(0, 0), QSizeF(image.size()) / k);
    const qreal xs[] = {0, qreal(caps.left()), src.width() - caps.right(), src.width()};
    const qreal ys[] = {0, qreal(caps.top()), src.height() - caps.bottom(), src.height()};
    // Caps that do not fit the target shrink in proportion, as the phone layer does.
    auto fit = [](qreal a, qreal b, qreal length) {
        // Caps of 40 and 40 in a length of 60 become 30 and 30, so they meet without overlapping
        // and leave no middle. Testing the sum for zero keeps the division defined even for a
        // target of negative length.
        return (a + b <= length || a + b <= 0) ? std::pair{a, b} : std::pair{a * length / (a + b), b * length / (a + b)};
    };
    const auto [l, r] = fit(caps.left(), caps.right(), target.width());
    const auto [t, b] = fit(caps.top(), caps.bottom(), target.height());
    const qreal xt[] = {target.left(), target.left() + l, target.right() - r, target.right()};
    const qreal yt[] = {target.top(), target.top() + t, target.bottom() - b, target.bottom()};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRectF from(xs[col] * k, ys[row] * k, (xs[col + 1] - xs[col]) * k, (ys[row + 1] - ys[row]) * k);
            const QRectF to(xt[col], yt[row], xt[col + 1] - xt[col], yt[row + 1] - yt[row]);
            // A cap of zero gives an empty outer column or row, and shrunken caps leave an empty
            // middle; those pieces are skipped.
            if (from.width() > 0 && from.height() > 0 && to.width() > 0 && to.height() > 0)
                p.drawImage(to, image, from);
        }
    }
}

QImage ContactSheet::render(const QList<PictureCatalog::Entry>& entries, int widthPoints, int scale)
{
    struct Placed
    {
        // Points into the caller's list, which therefore has to stay unchanged until the sheet is
        // painted.
        const PictureCatalog::Entry* entry;
        // Rendered once during layout and used for both the plain and the stretched drawing.
        QImage image;
        QRectF tile;
    };
    QList<Placed> placed;
    const qreal mocksTop = kGap + 30;
    // The tiles start below the mocks: 14 + 30 is 44 for their top, and 568 + 14 more puts the
    // first row at 626.
    qreal x = kGap, y = mocksTop + 568 + kGap, rowHeight = 0;
    for (const PictureCatalog::Entry& e : entries) {
        QSizeF content = e.points;
        if (stretchable(e)) {
            const QSizeF wide = stretchedSize(e);
            // A stretchable picture needs room for two drawings side by side with a gap between
            // them, and for the taller of the two.
            content = QSizeF(content.width() + kGap + wide.width(), qMax(content.height(), wide.height()));
        }
        // Content gets 8 points of padding on each side, and the minimum width leaves space for
        // the caption. A plain 40 x 30 picture gets a tile of 150 x 72.
        const QSizeF tile(qMax<qreal>(content.width() + 16, 150), content.height() + 16 + kCaption);
        // A tile that would cross the right margin starts a new row, below the tallest tile of the
        // current one. The second test leaves a tile too wide for the sheet where it is when it
        // already stands first in its row, since wrapping would not help it.
        if (x + tile.width() > widthPoints - kGap && x > kGap) {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        placed.append({&e, PictureCatalog::render(e), QRectF(QPointF(x, y), tile)});
        x += tile.width() + kGap;
        rowHeight = qMax(rowHeight, tile.height());
    }
    // The last row has not been added to y yet, so its height is added here. An empty list gives a
    // sheet 640 points high with only the mocks.
    const qreal height = y + rowHeight + kGap;

    QImage sheet(QSize(widthPoints, int(height)) * scale, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(60, 62, 66));
    QPainter p(&sheet);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    // From here on drawing is in points; a larger scale yields more pixels with the same layout.
    p.scale(scale, scale);
    DrawKit::text(p, QRectF(kGap, 6, widthPoints, 26),
                  u"tumopay pictures (%1): three screens put together from them, then each picture; stretchable ones also stretched by their caps"_s.arg(entries.size()),
                  16, true, Palette::white(), Qt::AlignLeft | Qt::AlignVCenter);
    int mock = 0;
    for (auto draw : {&ContactSheet::drawHomeMock, &ContactSheet::drawFormMock, &ContactSheet::drawMenuMock}) {
        p.save();
        // The mocks start at 14, 348 and 682, so the third one ends at 1002 points and a narrower
        // sheet cuts it off.
        p.translate(kGap + mock++ * (320 + kGap), mocksTop);
        p.setClipRect(QRectF(0, 0, 320, 568));
        draw(p);
        p.restore();
    }
    for (const Placed& pl : std::as_const(placed)) {
        // A checked tile shows white, grey and transparent parts alike.
        p.save();
        // The 8-point squares do not divide the tile evenly and would run over its right and
        // bottom edges without the clip.
        p.setClipRect(pl.tile);
        p.fillRect(pl.tile, QColor(196, 198, 202));
        for (qreal ty = pl.tile.top(); ty < pl.tile.bottom(); ty += 8) {
            // Odd rows start 8 points further right, which turns the 16-point steps into a
            // checkerboard.
            for (qreal tx = pl.tile.left() + (int((ty - pl.tile.top()) / 8) % 2) * 8; tx < pl.tile.right(); tx += 16)
                p.fillRect(QRectF(tx, ty, 8, 8), QColor(112, 114, 118));
        }
        p.restore();
        p.fillRect(QRectF(pl.tile.left(), pl.tile.bottom() - kCaption, pl.tile.width(), kCaption), QColor(36, 38, 41));
        const QPointF at = pl.tile.topLeft() + QPointF(8, 8);
        const QSizeF pts = pl.entry->points;
        p.drawImage(QRectF(at, pts), pl.image);
        if (stretchable(*pl.entry)) {
            // The size comes from the same function as in the layout, so the drawing fits the room
            // reserved for it.
            const QSizeF wide = stretchedSize(*pl.entry);
            drawStretched(p, pl.image, pl.entry->caps, QRectF(at + QPointF(pts.width() + kGap, 0), wide));
        }
        DrawKit::text(p, QRectF(pl.tile.left() + 4, pl.tile.bottom() - kCaption, pl.tile.width() - 8, kCaption),
                      u"%1  %2×%3"_s.arg(pl.entry->name).arg(pts.width()).arg(pts.height()), 11, false,
                      Palette::white(), Qt::AlignLeft | Qt::AlignVCenter);
    }
    // The painter has to let go of the image before the image is handed out.
    p.end();
    return sheet;
}
