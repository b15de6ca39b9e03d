#include "platform/ui/uiimage.h"

#include "platform/resources/resources.h"

#include <QDebug>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace {
struct ImageCache
{
    QString searchPath;
    QString bundle;   // the bundle the entries were loaded from
    QHash<QString, QPixmap> pixmaps;   // null entries remember misses
    QSet<QString> warned;
};

ImageCache& cache()
{
    static ImageCache c;
    return c;
}

QPixmap loadPixmap(const QString& name)
{
    QStringList candidates;
    if (!cache().searchPath.isEmpty())
        candidates << cache().searchPath + u'/' + name;
    candidates << u":/images/"_s + name;
    for (const QString& path : std::as_const(candidates)) {
        if (!QFileInfo::exists(path))
            continue;
        // Through QImage: QPixmap's own file cache would outlive our cache
        // (and a changed file with the same time stamp).
        QPixmap pm = QPixmap::fromImage(QImage(path));
        if (!pm.isNull()) {
            pm.setDevicePixelRatio(UIImage::kScale);
            return pm;
        }
    }
    return {};
}

// Splits one axis of a nine-patch: [start cap, middle, end cap] in target
// units; caps shrink in proportion when they do not fit.
struct Span
{
    qreal a, b;   // start and end cap
};

Span fitCaps(qreal start, qreal end, qreal length)
{
    if (start + end <= length || start + end <= 0)
        return {start, end};
    const qreal k = length / (start + end);
    return {start * k, end * k};
}
} // namespace

UIImage UIImage::imageNamed(const QString& name)
{
    UIImage image;
    if (name.isEmpty())
        return image;
    ImageCache& c = cache();
    Resources::registerBundle();
    if (c.bundle != Resources::bundlePath()) {
        // A bundle registered after a miss must be looked at again.
        c.pixmaps.clear();
        c.bundle = Resources::bundlePath();
    }
    auto it = c.pixmaps.find(name);
    if (it == c.pixmaps.end()) {
        QPixmap pm = loadPixmap(name);
        if (pm.isNull() && QFileInfo(name).suffix().isEmpty())
            pm = loadPixmap(name + u".png"_s);
        it = c.pixmaps.insert(name, pm);
    }
    if (it->isNull() && !c.warned.contains(name)) {
        c.warned.insert(name);
        qWarning().noquote() << u"UIImage: no picture named"_s << name;
    }
    image.m_pixmap = *it;
    image.m_name = name;
    return image;
}

UIImage UIImage::fromPixmap(const QPixmap& pixmap, const QString& name)
{
    UIImage image;
    image.m_pixmap = pixmap;
    image.m_name = name;
    return image;
}

QSize UIImage::size() const
{
    if (m_pixmap.isNull())
        return {};
    const QSizeF s = m_pixmap.deviceIndependentSize();
    return QSize(qCeil(s.width()), qCeil(s.height()));
}

UIImage UIImage::resizableImageWithCapInsets(const QMargins& caps) const
{
    UIImage copy = *this;
    copy.m_caps = QMargins(qMax(0, caps.left()), qMax(0, caps.top()), qMax(0, caps.right()),
                           qMax(0, caps.bottom()));
    copy.m_stretch = true;
    return copy;
}

UIImage UIImage::resizableImageWithCapInsets(int top, int left, int bottom, int right) const
{
    return resizableImageWithCapInsets(QMargins(left, top, right, bottom));
}

UIImage UIImage::stretchableImageWithLeftCapWidth(int left, int top) const
{
    const QSize s = size();
    const int right = left > 0 ? qMax(0, s.width() - left - 1) : 0;
    const int bottom = top > 0 ? qMax(0, s.height() - top - 1) : 0;
    return resizableImageWithCapInsets(QMargins(left, top, right, bottom));
}

void UIImage::drawInRect(QPainter& p, const QRectF& rect) const
{
    if (m_pixmap.isNull() || rect.isEmpty())
        return;
    const QRectF source(QPointF(0, 0), QSizeF(m_pixmap.size()));
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_stretch || m_caps.isNull()) {
        p.drawPixmap(rect, m_pixmap, source);
        p.restore();
        return;
    }
    const qreal dpr = m_pixmap.devicePixelRatio();
    // Source caps in pixels, never more than the picture holds.
    const Span sx = fitCaps(m_caps.left() * dpr, m_caps.right() * dpr, source.width());
    const Span sy = fitCaps(m_caps.top() * dpr, m_caps.bottom() * dpr, source.height());
    const Span tx = fitCaps(sx.a / dpr, sx.b / dpr, rect.width());
    const Span ty = fitCaps(sy.a / dpr, sy.b / dpr, rect.height());

    const qreal srcX[4] = {0, sx.a, source.width() - sx.b, source.width()};
    const qreal srcY[4] = {0, sy.a, source.height() - sy.b, source.height()};
    const qreal tX[4] = {rect.left(), rect.left() + tx.a, rect.left() + rect.width() - tx.b,
                         rect.left() + rect.width()};
    const qreal tY[4] = {rect.top(), rect.top() + ty.a, rect.top() + rect.height() - ty.b,
                         rect.top() + rect.height()};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRectF s(srcX[col], srcY[row], srcX[col + 1] - srcX[col], srcY[row + 1] - srcY[row]);
            const QRectF t(tX[col], tY[row], tX[col + 1] - tX[col], tY[row + 1] - tY[row]);
            if (s.width() <= 0 || s.height() <= 0 || t.width() <= 0 || t.height() <= 0)
                continue;
            p.drawPixmap(t, m_pixmap, s);
        }
    }
    p.restore();
}

QPixmap UIImage::renderedPixmap(const QSize& size) const
{
    if (m_pixmap.isNull() || size.isEmpty())
        return {};
    QPixmap pm(size * kScale);
    pm.setDevicePixelRatio(kScale);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    drawInRect(p, QRectF(QPointF(0, 0), QSizeF(size)));
    return pm;
}

void UIImage::setSearchPath(const QString& path)
{
    cache().searchPath = path;
    clearCache();
}

void UIImage::clearCache()
{
    cache().pixmaps.clear();
    cache().warned.clear();
}
