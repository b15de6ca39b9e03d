#pragma once

#include <QString>
#include <QStringList>

// Reports a page view or action: an event with path dcEncode_UTF8(name),
// description dcEncode_2_UTF8(name), "WT.zq_an" = "RIvozi" and the caller's
// pairs (values as list alternating name, value; values encoded). A list of
// odd length cannot be built into an event and is dropped silently.
void dcTrack(const QString& name, const QStringList& values);

// The call the screens make; the same as dcTrack.
void shakeDcTrack(const QString& name, const QStringList& values = {});
