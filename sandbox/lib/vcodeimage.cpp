/*
 * Produces picture codes and draws them pixel by pixel into an image in memory. The glyph table is
 * the shared base: alphabet() reads its characters, randomCode() picks from those, and renderPng()
 * looks each one up again, so adding or removing a glyph changes both the codes and the drawing.
 * The painting order matters: pale lines go under the characters, further lines and coloured
 * specks over them, and the result is encoded as PNG.
 */
#include "sandbox/lib/vcodeimage.h"

#include "sandbox/lib/securerandom.h"

#include <QBuffer>
#include <QImage>

#include <cstdlib>
#include <random>

namespace {

constexpr int kGlyphW = 5;
constexpr int kGlyphH = 7;
constexpr int kScale = 4;

// One 5 x 7 glyph per alphabet character, rows from the top.
struct Glyph
{
    char c;
    const char* rows[kGlyphH];
};

const Glyph kFont[] = {
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
};

// Lower-case input matches too, since c is upper-cased first. Null means there is no glyph, which
// renderPng() leaves as a gap.
const Glyph* glyphFor(QChar c)
{
    for (const Glyph& g : kFont)
        if (QChar(QLatin1Char(g.c)) == c.toUpper())
            return &g;
    return nullptr;
}

// Picture noise needs no secrecy; the code itself comes from SecureRandom.
int noise(int n)
{
    // One engine per thread, seeded once, lets several threads draw pictures at the same time
    // without a lock. n must be above zero.
    thread_local std::minstd_rand engine{std::random_device{}()};
    return int(engine() % unsigned(n));
}

// Gives a value from -range to range, both included: jitter(2) takes noise(5), which is 0 to 4,
// and subtracts 2.
int jitter(int range)
{
    return noise(2 * range + 1) - range;
}

// Bresenham's line in integers: err tracks the distance from the true line, and dy is kept
// negative so that one sum serves both axes. From (0,0) to (3,1), err starts at 3 - 1 = 2 and the
// pixels set are (0,0), (1,0), (2,1) and (3,1).
void drawLine(QImage& img, int x0, int y0, int x1, int y1, QRgb colour)
{
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        if (img.valid(x0, y0))
            img.setPixel(x0, y0, colour);
        if (x0 == x1 && y0 == y1)
            break;
        // Both tests use the value from before either step, so one pass can move diagonally.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

} // namespace

QString VcodeImage::alphabet()
{
    QString a;
    for (const Glyph& g : kFont)
        a.append(QLatin1Char(g.c));
    return a;
}

QString VcodeImage::randomCode(int length)
{
    return SecureRandom::fromAlphabet(alphabet(), length);
}

QByteArray VcodeImage::renderPng(const QString& code)
{
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    img.fill(qRgb(236, 240, 232));
    for (int i = 0; i < 6; ++i)
        drawLine(img, noise(kWidth), noise(kHeight), noise(kWidth), noise(kHeight),
                 qRgb(150 + noise(80), 150 + noise(80), 150 + noise(80)));

    // (114 - 8) / 4 gives 26 pixels per character; a glyph is 5 * 4 = 20 wide, which leaves 6
    // between neighbours before jitter and slant.
    const int pitch = (kWidth - 8) / 4;
    for (int i = 0; i < code.size() && i < 4; ++i) {
        const Glyph* g = glyphFor(code.at(i));
        if (!g)
            continue;
        // Each channel stays below 150, the least a line drawn above can have, so the characters
        // are darker than the lines beneath them.
        const QRgb ink = qRgb(20 + noise(110), 20 + noise(90), 40 + noise(110));
        const int ox = 6 + i * pitch + jitter(2);
        const int oy = (kHeight - kGlyphH * kScale) / 2 + jitter(4);
        const int slant = jitter(1);   // a slight shear per character
        for (int r = 0; r < kGlyphH; ++r) {
            for (int c = 0; c < kGlyphW; ++c) {
                if (g->rows[r][c] != '#')
                    continue;
                for (int py = 0; py < kScale; ++py)
                    for (int px = 0; px < kScale; ++px) {
                        // The shear moves the upper rows most: with slant 1 the seven rows shift
                        // right by 3, 3, 2, 2, 1, 1 and 0 pixels, with slant -1 as far to the
                        // left.
                        const int x = ox + c * kScale + px + slant * (kGlyphH - r) / 2;
                        const int y = oy + r * kScale + py;
                        if (img.valid(x, y))
                            img.setPixel(x, y, ink);
                    }
            }
        }
    }
    for (int i = 0; i < 3; ++i)
        drawLine(img, 0, noise(kHeight), kWidth - 1, noise(kHeight),
                 qRgb(60 + noise(120), 60 + noise(120), 60 + noise(120)));
    // noise(kWidth) stays below kWidth, and likewise for the height, so no bounds check is needed.
    for (int i = 0; i < 120; ++i)
        img.setPixel(noise(kWidth), noise(kHeight),
                     qRgb(noise(256), noise(256), noise(256)));

    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return png;
}
