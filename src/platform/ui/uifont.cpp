#include "platform/ui/uifont.h"

#include <QStringList>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace {
QFont makeFont(double points, bool bold)
{
    QFont f;
    // The first family carries the Chinese glyphs; the others are fallbacks
    // for machines without it.
    f.setFamilies({u"Noto Sans CJK SC"_s, u"WenQuanYi Micro Hei"_s, u"Noto Sans"_s, u"sans-serif"_s});
    f.setPixelSize(qMax(1, qRound(points)));
    f.setBold(bold);
    return f;
}
} // namespace

namespace UIFont {
QFont systemFontOfSize(double points) { return makeFont(points, false); }
QFont boldSystemFontOfSize(double points) { return makeFont(points, true); }
} // namespace UIFont
