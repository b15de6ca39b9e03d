#include "platform/ui/uiimage.h"

#include "platform/resources/resources.h"

#include <QDebug>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSet>
#include <QtMath>

using namespace Qt::StringLiterals;

// A picture by name: its size read from the file's header, its pixels
// decoded when it is first drawn, so that pictures of screens not yet shown
// cost neither time at the launch nor memory.
struct UIImage::Picture
{
    QString path;
    QSize pixels;
    QPixmap decoded;
    bool tried = false;

    const QPixmap& pixmap()
    {
        if (!tried) {
            tried = true;
            // Through QImage: QPixmap's own file cache would outlive our cache
            // (and a changed file with the same time stamp).
            decoded = QPixmap::fromImage(QImage(path));
            decoded.setDevicePixelRatio(UIImage::kScale);
        }
        return decoded;
    }
};

namespace {
// Pictures up to this many decoded bytes stay cached for good; larger ones
// (backgrounds) only while a view holds them.
constexpr qint64 kKeptBytes = qint64(64) << 10;

struct ImageCache
{
    QString searchPath;
    QString bundle;   // the bundle the entries were found in
    QHash<QString, std::shared_ptr<UIImage::Picture>> kept;     // null entries remember misses
    QHash<QString, std::weak_ptr<UIImage::Picture>> inUse;
    QSet<QString> warned;
};

ImageCache& cache()
{
    static ImageCache c;
    return c;
}

std::shared_ptr<UIImage::Picture> findPicture(const QString& name)
{
    QStringList candidates;
    if (!cache().searchPath.isEmpty())
        candidates << cache().searchPath + u'/' + name;
    candidates << u":/images/"_s + name;
    for (const QString& path : std::as_const(candidates)) {
        if (!QFileInfo::exists(path))
            continue;
        QImageReader reader(path);
        const QSize pixels = reader.size();
        if (!reader.canRead() || pixels.isEmpty())
            continue;
        auto picture = std::make_shared<UIImage::Picture>();
        picture->path = path;
        picture->pixels = pixels;
        return picture;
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
        c.kept.clear();
        c.inUse.clear();
        c.bundle = Resources::bundlePath();
    }
    std::shared_ptr<Picture> picture;
    if (const auto kept = c.kept.constFind(name); kept != c.kept.cend()) {
        picture = *kept;
    } else if (const auto used = c.inUse.constFind(name); used != c.inUse.cend() && !used->expired()) {
        picture = used->lock();
    } else {
        picture = findPicture(name);
        if (!picture && QFileInfo(name).suffix().isEmpty())
            picture = findPicture(name + u".png"_s);
        if (!picture || qint64(picture->pixels.width()) * picture->pixels.height() * 4 <= kKeptBytes)
            c.kept.insert(name, picture);
        else
            c.inUse.insert(name, picture);
    }
    if (!picture && !c.warned.contains(name)) {
        c.warned.insert(name);
        qWarning().noquote() << u"UIImage: no picture named"_s << name;
    }
    image.m_picture = std::move(picture);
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

QPixmap UIImage::pixmap() const
{
    return m_picture ? m_picture->pixmap() : m_pixmap;
}

QSize UIImage::size() const
{
    if (m_picture)
        return QSize(qCeil(m_picture->pixels.width() / kScale), qCeil(m_picture->pixels.height() / kScale));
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
    if (isNull() || rect.isEmpty())
        return;
    const QPixmap pm = pixmap();
    if (pm.isNull())
        return;
    const QRectF source(QPointF(0, 0), QSizeF(pm.size()));
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_stretch || m_caps.isNull()) {
        p.drawPixmap(rect, pm, source);
        p.restore();
        return;
    }
    const qreal dpr = pm.devicePixelRatio();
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
            p.drawPixmap(t, pm, s);
        }
    }
    p.restore();
}

QPixmap UIImage::renderedPixmap(const QSize& size) const
{
    if (isNull() || size.isEmpty())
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
    cache().kept.clear();
    cache().inUse.clear();
    cache().warned.clear();
}
