/*
 * Loads pictures by name and makes them stretchable, with the caps read from the name or worked
 * out from margins.
 */
#include "widgets/imagescale.h"

#include <QStringList>

using namespace Qt::StringLiterals;

UIImage imageScaleNamed(const QString& name)
{
    const UIImage image = UIImage::imageNamed(name);
    // "bg2#2_0_2_0#.png" splits into "bg2", "2_0_2_0" and ".png"; the middle part gives caps 2, 0,
    // 2, 0.
    const QStringList parts = name.split(u'#');
    if (parts.size() != 3)
        return image;
    const QStringList numbers = parts.at(1).split(u'_');
    if (numbers.size() != 4)
        return image;
    int caps[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        caps[i] = int(numbers.at(i).toDouble(&ok));
        if (!ok)
            return image;
    }
    return image.resizableImageWithCapInsets(caps[0], caps[1], caps[2], caps[3]);
}

UIImage imageScaleNamed(const QString& name, const QMarginsF& insets)
{
    // Margins of left 3, top 5, right 8, bottom 2 give caps of 8 and 5.
    const int left = int(qMax(insets.left(), insets.right()));
    const int top = int(qMax(insets.top(), insets.bottom()));
    return UIImage::imageNamed(name).stretchableImageWithLeftCapWidth(left, top);
}
