#pragma once

#include <QString>

// A configuration or preference text read as a boolean the way the bank's
// files mean it: true when, after leading blanks, a sign and zeros, it
// begins with Y, y, T, t or a digit 1 to 9 ("YES", "true", "1", "+007").
bool textBoolValue(const QString& text);
