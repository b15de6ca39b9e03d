#pragma once

#include <QMargins>
#include <QPixmap>
#include <QString>

class QPainter;

// A picture from the application's resources, drawn at 2x, with optional
// stretchable caps (nine-patch): the cap areas keep their size and the
// middle stretches.
class UIImage
{
public:
    UIImage() = default;
    // By name, e.g. "common_btn_back.png"; null when the resources lack it.
    static UIImage imageNamed(const QString& name);

    bool isNull() const { return m_pixmap.isNull(); }
    QSize size() const;                 // in points
    QPixmap pixmap() const { return m_pixmap; }
    QString name() const { return m_name; }

    // Caps in points (top, left, bottom, right); none by default.
    UIImage resizableImageWithCapInsets(const QMargins& caps) const;
    UIImage stretchableImageWithLeftCapWidth(int left, int top) const;
    QMargins capInsets() const { return m_caps; }
    bool isStretchable() const { return m_stretch; }

    // Draws into rect (points): stretched by the caps when stretchable,
    // scaled to the rect otherwise.
    void drawInRect(QPainter& p, const QRectF& rect) const;

    // Folder or resource prefix where pictures are looked up first (tests).
    static void setSearchPath(const QString& path);

private:
    QPixmap m_pixmap;
    QString m_name;
    QMargins m_caps;
    bool m_stretch = false;
};
