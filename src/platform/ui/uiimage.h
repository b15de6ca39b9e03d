#pragma once

#include <QMargins>
#include <QPixmap>
#include <QString>
#include <memory>

class QPainter;

// A picture from the application's resources, drawn at 2x, with optional
// stretchable caps (nine-patch): the cap areas keep their size and the
// middle stretches.
class UIImage
{
public:
    UIImage() = default;
    // By name, e.g. "common_btn_back.png"; null (and one warning per name)
    // when neither the search path nor the resources have it.
    static UIImage imageNamed(const QString& name);
    // Wraps a pixmap made in code; its device pixel ratio decides its size.
    static UIImage fromPixmap(const QPixmap& pixmap, const QString& name = {});

    bool isNull() const { return !m_picture && m_pixmap.isNull(); }
    QSize size() const;                 // in points
    QPixmap pixmap() const;
    QString name() const { return m_name; }

    // Caps in points; none by default. QMargins order is left, top, right,
    // bottom; the four-int form takes them in the phone toolkit's order.
    UIImage resizableImageWithCapInsets(const QMargins& caps) const;
    UIImage resizableImageWithCapInsets(int top, int left, int bottom, int right) const;
    // Left and top caps; the right and bottom caps are what is left after a
    // one-point middle. A zero cap stretches that direction as a whole.
    UIImage stretchableImageWithLeftCapWidth(int left, int top) const;
    QMargins capInsets() const { return m_caps; }
    bool isStretchable() const { return m_stretch; }

    // Draws into rect (points): stretched by the caps when stretchable,
    // scaled to the rect otherwise. Caps wider than the rect shrink in
    // proportion.
    void drawInRect(QPainter& p, const QRectF& rect) const;
    // The picture drawn at size (points) into a 2x pixmap, e.g. for a QLabel.
    QPixmap renderedPixmap(const QSize& size) const;

    // Folder or resource prefix where pictures are looked up first (tests);
    // an empty path looks in the resources only. Clears the cache.
    static void setSearchPath(const QString& path);
    static void clearCache();

    static constexpr qreal kScale = 2.0;

    struct Picture;   // a picture by name, shared through the cache

private:
    std::shared_ptr<Picture> m_picture;   // by name: decoded when first drawn
    QPixmap m_pixmap;                     // made in code
    QString m_name;
    QMargins m_caps;
    bool m_stretch = false;
};
