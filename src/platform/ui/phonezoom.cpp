/*
 * Turns zoom text into a step, names a zoom, picks the largest step that fits, and keeps the
 * current and requested zoom in one process-wide state. The setters store a number as given; parse
 * is what checks it against the steps.
 */
#include "platform/ui/phonezoom.h"

using namespace Qt::StringLiterals;

namespace {
struct State
{
    int current = 100;
    int requested = PhoneZoom::kFit;
};
State& state()
{
    static State s;
    return s;
}
} // namespace

std::optional<int> PhoneZoom::parse(const QString& text)
{
    QString t = text.trimmed().toLower();
    if (t == u"fit"_s)
        return kFit;
    if (t.endsWith(u'%'))
        t.chop(1);
    bool ok = false;
    const int percent = t.toInt(&ok);
    if (ok && steps().contains(percent))
        return percent;
    return std::nullopt;
}

QString PhoneZoom::name(int zoom)
{
    return zoom == kFit ? u"适合屏幕"_s : u"%1%"_s.arg(zoom);
}

// Sizes are rounded up to whole pixels before the decoration is added. Two 320 x 568 windows on
// 1920 x 1080: 200% needs a height of 1136 + 48 = 1184, too much; 150% needs 2 x 496 by 900 and is
// taken.
int PhoneZoom::fit(const QSize& available, const QSize& windowPoints, int windows)
{
    const QList<int> all = steps();
    for (int percent : all) {
        const qint64 w = (qint64(windowPoints.width()) * percent + 99) / 100 + decoration().width();
        const qint64 h = (qint64(windowPoints.height()) * percent + 99) / 100 + decoration().height();
        if (w * qMax(1, windows) <= available.width() && h <= available.height())
            return percent;
    }
    return all.last();
}

int PhoneZoom::current() { return state().current; }

void PhoneZoom::setCurrent(int percent) { state().current = percent; }

int PhoneZoom::requested() { return state().requested; }

void PhoneZoom::setRequested(int zoom) { state().requested = zoom; }
