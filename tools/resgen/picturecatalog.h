#pragma once

#include <QImage>
#include <QList>
#include <QMargins>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;

// The table of every picture the application names: its size in points, the
// caps it is stretched by (left, top, right, bottom; zero where it is not
// stretched on that axis) and how it is drawn; pictures render at 2x.
class PictureCatalog
{
public:
    static constexpr int kScale = 2;

    struct Entry
    {
        QString name;
        QSize points;
        QMargins caps;
        std::function<void(QPainter&, const QSizeF&)> draw;
    };

    static const QList<Entry>& entries();
    // The entry of that name, or nullptr.
    static const Entry* find(const QString& name);
    // Draws the entry on a transparent image of kScale times its point size.
    static QImage render(const Entry& entry);
};
