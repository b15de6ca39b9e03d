#pragma once

#include <QByteArray>
#include <QString>

// The login picture code: four characters from an alphabet without look-alike
// signs, drawn from a built-in bitmap font with jitter and noise into a PNG.
// Needs no display and no font files.
class VcodeImage final
{
public:
    static QString alphabet();   // digits and capitals, without 0, 1, I, O
    static QString randomCode(int length = 4);
    // A PNG of the code (characters outside the alphabet are left blank).
    static QByteArray renderPng(const QString& code);
    static constexpr int kWidth = 114;
    static constexpr int kHeight = 48;
};
