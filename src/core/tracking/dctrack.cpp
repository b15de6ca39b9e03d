/*
 * Builds one event from a name and a flat list of pairs and hands it to the shared tracker.
 */
#include "core/tracking/dctrack.h"

#include "core/tracking/analytics.h"
#include "core/tracking/dcencode.h"

using namespace Qt::StringLiterals;

void dcTrack(const QString& name, const QStringList& values)
{
    if (values.size() % 2 != 0)
        return;
    AnalyticsEvent event(dcEncode_UTF8(name), dcEncode_2_UTF8(name));
    event.setParameter(u"WT.zq_an"_s, u"RIvozi"_s);
    // Parameter names go in unencoded. A repeated name keeps its last value, even over the fixed
    // parameter above.
    for (qsizetype i = 0; i + 1 < values.size(); i += 2)
        event.setParameter(values.at(i), dcEncode_UTF8(values.at(i + 1)));
    Analytics::sharedTracker().track(event);
}

void shakeDcTrack(const QString& name, const QStringList& values)
{
    dcTrack(name, values);
}
