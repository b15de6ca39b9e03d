/*
 * Paints a bar button by hand and takes its size from its title, once at construction.
 */
#include "widgets/zqbarbuttonitem.h"

#include "platform/ui/uifont.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

ZQBarButtonItem::ZQBarButtonItem(const QString& title, QWidget* parent) : QAbstractButton(parent)
{
    setText(title);
    setFont(UIFont::boldSystemFontOfSize(12));
    setFocusPolicy(Qt::NoFocus);
    // The font must be set before this, as sizeHint() measures the title in it.
    resize(sizeHint());
}

QSize ZQBarButtonItem::sizeHint() const
{
    // A title 20 wide gets the minimum of 48, one 50 wide gets 70.
    return {qMax(48, QFontMetrics(font()).horizontalAdvance(text()) + 20), 30};
}

void ZQBarButtonItem::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so that the 1-wide border falls on whole pixels inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, 5, 5);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    const bool down = isDown();
    g.setColorAt(0, down ? QColor(40, 40, 40) : QColor(110, 110, 110));
    g.setColorAt(0.5, down ? QColor(25, 25, 25) : QColor(60, 60, 60));
    g.setColorAt(1, down ? QColor(15, 15, 15) : QColor(35, 35, 35));
    p.fillPath(path, g);
    p.setPen(QPen(QColor(0, 0, 0, 200), 1));
    p.drawPath(path);
    p.setFont(font());
    p.setPen(QColor(0, 0, 0, 160));
    // Drawn first, so that the white title leaves only a dark edge above it.
    p.drawText(rect().translated(0, -1), Qt::AlignCenter, text());
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, text());
}
