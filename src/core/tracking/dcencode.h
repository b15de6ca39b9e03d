#pragma once

#include <QString>

// The two encodings of tracked names and values. dcEncode_UTF8 first undoes
// every percent escape, then percent-encodes (UTF-8, upper-case hex) each
// character that may not stand in a URL: non-ASCII, control characters, the
// blank and " < > \ ^ ` { } |. A text whose escapes do not decode to UTF-8
// is encoded as it stands. dcEncode_2_UTF8 also turns every "%" into "%25".
QString dcEncode_UTF8(const QString& text);
QString dcEncode_2_UTF8(const QString& text);
