/*
 * Checks the resource bundle as it was built, by registering the file and reading through the
 * resource paths. Registration comes first, in initTestCase, as the other tests read from the
 * bundle. One table of pictures drives both directions of the check: each named picture is present
 * and fits its layout, and no picture lies in the bundle without a row. Sounds are checked against
 * the length table that goes with them, and the JSON tables for being readable and up to date.
 */
#include "core/shake/sounddurations.h"

#include <QFile>
#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMargins>
#include <QPoint>
#include <QResource>
#include <QSet>
#include <QSize>
#include <QTest>

using namespace Qt::StringLiterals;

// The compiled bundle holds every picture and sound the screens name, the
// pictures at 2x and stretchable where the screens stretch them.
class TestResources : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void picture_data();
    void picture();
    void bundleHoldsOnlyNamedPictures();
    void drawnInsideTheCanvas_data();
    void drawnInsideTheCanvas();
    void sound_data();
    void sound();
    void tables();

private:
    static QStringList namedPictures();
};

namespace {
// Pixels per point. The table below is in points, while the scans over the images work in pixels.
constexpr int kScale = 2;

// One expected picture. A default QSize is invalid and default margins are null, so an empty {} in
// a row switches that check off.
struct PictureRow
{
    const char* name;
    QSize exact;          // size in points the layout fixes, or invalid
    QSize fit;            // the room the layout gives, or invalid
    QMargins caps;        // left, top, right, bottom in points; null when not stretched
};

// Caps in the order the screens give them: top, left, bottom, right.
QMargins caps(int top, int left, int bottom, int right) { return {left, top, right, bottom}; }

// Built once on the first call and shared by reference. Each row gives either an exact size or a
// room to fit into. A new picture needs a row here, or bundleHoldsOnlyNamedPictures fails.
const QList<PictureRow>& pictureRows()
{
    static const QList<PictureRow> rows = {
        {"Default.png", {320, 568}, {}, {}},
        {"Icon.png", {}, {60, 60}, {}},
        {"MyAccountBook_BottomTable_Class_img.png", {}, {320, 100}, {}},
        {"bg2#2_0_2_0#.png", {320, 177}, {}, caps(2, 0, 2, 0)},
        {"common_btn_alertViewBtn.png", {}, {150, 44}, caps(3, 3, 3, 3)},
        {"common_btn_back.png", {52, 31}, {}, {}},
        {"common_btn_bigRoundedRect.png", {}, {320, 45}, {}},
        {"common_btn_bigWhiteRoundedRect.png", {}, {320, 45}, caps(20, 40, 20, 40)},
        {"common_btn_blueRoundedRect.png", {60, 30}, {}, {}},
        {"common_btn_roundedRect.png", {}, {58, 31}, {}},
        {"common_cell_tableViewCell_Around.png", {}, {320, 100}, caps(22, 15, 22, 15)},
        {"common_cell_tableViewCell_Bottom.png", {}, {320, 100}, caps(22, 15, 22, 15)},
        {"common_cell_tableViewCell_LeftAndRight.png", {}, {320, 100}, caps(22, 15, 22, 15)},
        {"common_cell_tableViewCell_Top.png", {}, {320, 100}, caps(22, 15, 22, 15)},
        {"common_cell_tableViewHeader.png", {}, {320, 37}, {}},
        {"common_icon_arrow.png", {8, 13}, {}, {}},
        {"common_img_alertViewBG.png", {}, {320, 320}, caps(75, 100, 75, 100)},
        {"common_img_bg.png", {320, 568}, {}, {}},
        {"common_img_direct.png", {}, {320, 548}, caps(0, 0, 450, 0)},
        {"common_img_navBar.png", {320, 44}, {}, {}},
        {"common_shake_icon_left_1.png", {}, {92, 107}, {}},
        {"common_shake_icon_left_2.png", {}, {92, 107}, {}},
        {"common_shake_icon_left_3.png", {}, {92, 107}, {}},
        {"common_shake_icon_right_1.png", {}, {92, 107}, {}},
        {"common_shake_icon_right_2.png", {}, {92, 107}, {}},
        {"common_shake_icon_right_3.png", {}, {92, 107}, {}},
        {"home_btn_logout_normal.png", {32, 32}, {}, {}},
        {"home_btn_pay.png", {}, {105, 62}, {}},
        {"home_btn_receipt.png", {}, {106, 62}, {}},
        {"home_btn_record.png", {}, {105, 62}, {}},
        {"home_btn_setting_normal.png", {36, 32}, {}, {}},
        {"home_icon_norvane1.png", {320, 295}, {}, {}},
        {"home_icon_norvane2.png", {}, {320, 68}, {}},
        {"login_btn_sortNameNor.png", {25, 25}, {}, {}},
        {"login_btn_sortNameSel.png", {25, 25}, {}, {}},
        {"login_field_input.png", {}, {309, 59}, caps(15, 50, 15, 50)},
        {"otp_btn_refresh.png", {}, {140, 40}, {}},
        {"otp_input_fieldBg.png", {}, {200, 40}, {}},
        {"pay_icon_notFound.png", {}, {320, 200}, {}},
        {"pay_icon_result.png", {80, 80}, {}, {}},
        {"receipt_btn_request.png", {}, {150, 40}, {}},
        {"receipt_icon_didSend.png", {60, 60}, {}, {}},
        {"receipt_icon_person.png", {}, {44, 44}, {}},
        {"receipt_icon_selected.png", {}, {44, 44}, {}},
        {"receipt_icon_set.png", {60, 60}, {}, {}},
        {"receipt_icon_shake.png", {224, 107}, {}, {}},
        {"receipt_image_shakeBg.png", {}, {320, 120}, {}},
        {"recordSearch_btn_normalStatus.png", {160, 33}, {}, {}},
        {"recordSearch_btn_selectStatus.png", {160, 33}, {}, {}},
        {"recordSearch_select_btn_normalStatus.png", {16, 16}, {}, {}},
        {"recordSearch_select_btn_selectStatus.png", {16, 16}, {}, {}},
        {"refresh_ValificationCode.png", {57, 24}, {}, {}},
        {"setting_cell_selectEffect.png", {}, {320, 45}, {}},
        {"setting_cell_settingTableViewLine.png", {260, 2}, {}, {}},
        {"setting_faq_cell.png", {}, {320, 53}, {}},
        {"setting_faq_cell_high.png", {}, {320, 53}, {}},
        {"setting_faq_detail_bottom@2x.png", {}, {320, 53}, {}},
        {"setting_faq_detail_top@2x.png", {310, 50}, {}, {}},
        {"setting_icon_about.png", {19, 19}, {}, {}},
        {"setting_icon_faq.png", {19, 19}, {}, {}},
        {"setting_icon_feedback.png", {19, 19}, {}, {}},
        {"setting_icon_like.png", {19, 19}, {}, {}},
        {"setting_icon_receipt.png", {19, 19}, {}, {}},
        {"setting_icon_share.png", {19, 19}, {}, {}},
        {"setting_img_settingBG.png", {}, {320, 568}, {}},
        {"smsPreviewFaq.png", {285, 177}, {}, {}},
    };
    return rows;
}

// The first pixel row in [from, to) that differs from row `from`, or -1.
int firstDifferentRow(const QImage& img, int from, int to)
{
    // Rows are compared with row `from`, not with their neighbour. The four bytes per pixel hold
    // only for a 32-bit format, so the caller must convert first. Raw bytes are compared, so a
    // colour under zero alpha counts as a difference too.
    for (int y = from + 1; y < to; ++y) {
        if (memcmp(img.constScanLine(y), img.constScanLine(from), size_t(img.width()) * 4) != 0)
            return y;
    }
    return -1;
}

int firstDifferentColumn(const QImage& img, int from, int to)
{
    // The pixels of a column do not lie together in memory, so they are compared one by one. A
    // range of one column or none gives -1.
    for (int x = from + 1; x < to; ++x) {
        for (int y = 0; y < img.height(); ++y) {
            if (img.pixel(x, y) != img.pixel(from, y))
                return x;
        }
    }
    return -1;
}

// Any alpha above zero counts as visible, however faint.
bool hasVisiblePixel(const QImage& img)
{
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (qAlpha(img.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
}

QString bundlePath()
{
    // The environment variable lets the test run against another build directory; when it is not
    // set, the directory fixed at compile time is used.
    const QString dir = qEnvironmentVariable("TUMOPAY_BUILD_DIR", QStringLiteral(TUMOPAY_BUILD_DIR));
    return dir + u"/resources/tumopay.rcc"_s;
}

QByteArray readResource(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened and an empty file both give an empty array, so callers test for
    // emptiness and need no separate error.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
// The first pixel (x, y) with any paint within border pixels of the edge,
// or (-1, -1).
QPoint paintNearEdge(const QImage& img, int border)
{
    for (int y = 0; y < img.height(); ++y) {
        // In the top and bottom border rows each pixel is tested, in the others only the outer
        // columns. With a width of 184 pixels and a border of 2, those are columns 0, 1, 182 and
        // 183.
        const bool edgeRow = y < border || y >= img.height() - border;
        for (int x = 0; x < img.width(); ++x) {
            if ((edgeRow || x < border || x >= img.width() - border) && qAlpha(img.pixel(x, y)) > 0)
                return {x, y};
        }
    }
    return {-1, -1};
}
} // namespace

QStringList TestResources::namedPictures()
{
    QStringList names;
    for (const PictureRow& row : pictureRows())
        names << QString::fromLatin1(row.name);
    return names;
}

void TestResources::initTestCase()
{
    // The bundle is a separate file loaded at run time, not linked into the test. If this fails,
    // QTest skips the remaining tests, so they do not all report missing pictures.
    QVERIFY2(QResource::registerResource(bundlePath()), qPrintable(u"cannot register "_s + bundlePath()));
}

void TestResources::picture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("exact");
    QTest::addColumn<QSize>("fit");
    QTest::addColumn<QMargins>("caps");
    // Each table row becomes its own data row under the picture's name, so one bad picture is
    // reported by name and the others still run.
    for (const PictureRow& row : pictureRows())
        QTest::newRow(row.name) << QString::fromLatin1(row.name) << row.exact << row.fit << row.caps;
}

void TestResources::picture()
{
    QFETCH(QString, name);
    QFETCH(QSize, exact);
    QFETCH(QSize, fit);
    QFETCH(QMargins, caps);

    const QString path = u":/images/"_s + name;
    const QByteArray bytes = readResource(path);
    // Also the check that the name exists, since readResource gives nothing for a missing file.
    QVERIFY2(!bytes.isEmpty(), qPrintable(path + u" is not in the bundle"_s));
    // Looks at the file signature, so a picture in another format that was merely renamed to .png
    // is caught with a clear message.
    QVERIFY2(bytes.startsWith("\x89PNG\r\n\x1a\n"), "not a PNG file");
    // The fixed format gives four bytes per pixel, which firstDifferentRow counts on, and an alpha
    // channel whatever the file holds.
    const QImage img = QImage::fromData(bytes, "PNG").convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!img.isNull());
    // Has to run before the division below, which rounds: 65 pixels would become 33 points and
    // might then match or miss a size by accident.
    QVERIFY2(img.width() % kScale == 0 && img.height() % kScale == 0, "pixel size is not a whole number of points");
    QVERIFY2(hasVisiblePixel(img), "the picture is empty");

    const QSize points = img.size() / kScale;
    if (exact.isValid())
        QCOMPARE(points, exact);
    // The picture may be smaller than the room but not larger in either direction.
    if (fit.isValid())
        QVERIFY2(points.width() <= fit.width() && points.height() <= fit.height(),
                 qPrintable(u"%1x%2 points do not fit the layout's room"_s.arg(points.width()).arg(points.height())));
    // Null means that all four caps are zero: the screens do not stretch this picture and the
    // checks below do not apply.
    if (caps.isNull())
        return;

    // A middle must remain, and every pixel row (column) in it must be the
    // same so that stretching shows no seams.
    if (caps.top() + caps.bottom() > 0) {
        // Strictly less, so that at least one point is left to stretch: caps of 75 and 75 need a
        // height of 151 points or more.
        QVERIFY2(caps.top() + caps.bottom() < points.height(), "the caps leave no stretchable rows");
        // Caps are turned into pixels, and the end is exclusive. With caps of 20 and 20 on a
        // picture 45 points high, pixel rows 40 to 49 must be alike.
        const int row = firstDifferentRow(img, caps.top() * kScale, img.height() - caps.bottom() * kScale);
        QVERIFY2(row < 0, qPrintable(u"pixel row %1 differs inside the stretchable middle"_s.arg(row)));
    }
    // The two directions are independent: a picture with only top and bottom caps, such as caps(2,
    // 0, 2, 0), is not checked by columns.
    if (caps.left() + caps.right() > 0) {
        QVERIFY2(caps.left() + caps.right() < points.width(), "the caps leave no stretchable columns");
        const int column = firstDifferentColumn(img, caps.left() * kScale, img.width() - caps.right() * kScale);
        QVERIFY2(column < 0, qPrintable(u"pixel column %1 differs inside the stretchable middle"_s.arg(column)));
    }
}

// The opposite of picture(): that test finds names without a file, this one finds files without a
// name. Together they hold the table and the bundle equal.
void TestResources::bundleHoldsOnlyNamedPictures()
{
    // A misspelt or leftover picture would be dead weight nobody can load.
    const QStringList bundled = QDir(u":/images"_s).entryList(QDir::Files);
    const QStringList named = namedPictures();
    const QSet<QString> namedSet(named.begin(), named.end());
    // The extra files are gathered before the check, so one run names them all.
    QStringList extra;
    for (const QString& file : bundled) {
        if (!namedSet.contains(file))
            extra << file;
    }
    QVERIFY2(extra.isEmpty(), qPrintable(u"unexpected pictures: "_s + extra.join(u", "_s)));
}

void TestResources::drawnInsideTheCanvas_data()
{
    // Pictures of a figure on a clear ground: nothing of it may be cut off
    // flat at an edge.
    QTest::addColumn<QString>("name");
    // Gives six rows, three frames for each side, with names built to the same pattern as in the
    // table above.
    for (const char* side : {"left", "right"}) {
        for (int frame = 1; frame <= 3; ++frame) {
            const QString name = u"common_shake_icon_%1_%2.png"_s.arg(QLatin1String(side)).arg(frame);
            QTest::newRow(qPrintable(name)) << name;
        }
    }
    QTest::newRow("receipt_icon_shake.png") << u"receipt_icon_shake.png"_s;
}

void TestResources::drawnInsideTheCanvas()
{
    QFETCH(QString, name);
    const QImage img = QImage::fromData(readResource(u":/images/"_s + name), "PNG").convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!img.isNull());
    // One point is two pixels, so a ring two pixels wide along all four edges must be fully clear.
    const QPoint at = paintNearEdge(img, kScale);   // the outer point all round
    // paintNearEdge returns (-1, -1) for a clear ring, and real positions are never negative, so x
    // alone decides.
    QVERIFY2(at.x() < 0, qPrintable(u"paint at pixel %1,%2 of %3x%4"_s.arg(at.x()).arg(at.y()).arg(img.width()).arg(img.height())));
}

void TestResources::sound_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("maxMs");
    // The start cue confirms a shake while the hand still moves: well under a second.
    QTest::newRow("start") << u"tumo_audio_start.mp3"_s << 999;
    // The limit is in milliseconds and inclusive, so 1500 itself still passes.
    QTest::newRow("end") << u"tumo_audio_end.mp3"_s << 1500;
}

void TestResources::sound()
{
    QFETCH(QString, name);
    QFETCH(int, maxMs);

    const QByteArray bytes = readResource(u":/sounds/"_s + name);
    // Besides catching a missing file, this makes sure that the bytes read by index below exist.
    QVERIFY2(bytes.size() > 1000, "sound missing or too small to hold audio");
    const bool id3 = bytes.startsWith("ID3");
    // An MPEG audio frame starts with eleven set bits: 0xFF and the top three of the next byte, so
    // 0xFB passes because 0xFB & 0xE0 is 0xE0. The casts matter because char may be signed, and
    // 0xFF would then compare as -1.
    const bool frameSync = uchar(bytes[0]) == 0xFF && (uchar(bytes[1]) & 0xE0) == 0xE0;
    QVERIFY2(id3 || frameSync, "not an MP3 stream");

    QJsonParseError error;
    const QJsonDocument durations = QJsonDocument::fromJson(readResource(u":/sounds/durations.json"_s), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonValue ms = durations.object().value(name);
    // A missing entry is undefined and a quoted number is a string. Both stop here, before toInt
    // would quietly turn them into 0.
    QVERIFY2(ms.isDouble(), "no length recorded for the sound");
    QVERIFY(ms.toInt() > 100);
    QVERIFY(ms.toInt() <= maxMs);

    // The sound layer reads the same table when no audio output exists.
    const auto table = SoundDurations::parse(readResource(u":/sounds/durations.json"_s));
    QVERIFY(table.has_value());
    // Compares optionals, so a sound that SoundDurations does not know fails as well as one with
    // another length.
    QCOMPARE(table->durationMs(name), std::optional<int>(ms.toInt()));
}

void TestResources::tables()
{
    QJsonParseError error;
    const QJsonDocument table = QJsonDocument::fromJson(readResource(u":/localization/zh_CN.json"_s), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    // An array would also parse without an error, so the top level is checked on its own.
    QVERIFY(table.isObject());

    const QString source = QStringLiteral(TUMOPAY_SOURCE_DIR "/resources/config/deployment.json");
    // QSKIP ends the function and marks the test as skipped, so this part stands last, after the
    // localization table has been checked.
    if (!QFile::exists(source))
        QSKIP("the deployment configuration is not in the tree");
    // Compared byte for byte, so a bundle that was not rebuilt after a change to the configuration
    // fails.
    QCOMPARE(readResource(u":/config/deployment.json"_s), readResource(source));
}

// Decoding a QImage needs no GUI application, so the test can run on a machine without a display.
QTEST_GUILESS_MAIN(TestResources)
#include "test_resources.moc"
