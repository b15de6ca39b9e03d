#pragma once

#include "platform/ui/uiimage.h"

#include <QMarginsF>
#include <QString>

// A picture by name, made stretchable when its name carries cap insets as
// "name#top_left_bottom_right#.png" (e.g. "bg2#2_0_2_0#.png"); any other
// name gives the picture as loaded.
UIImage imageScaleNamed(const QString& name);

// A picture by name, stretchable with a left cap of the larger of the left
// and right insets and a top cap of the larger of top and bottom, each cut
// to a whole number. QMarginsF order: left, top, right, bottom.
UIImage imageScaleNamed(const QString& name, const QMarginsF& insets);
