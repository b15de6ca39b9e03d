/*
 * Checks picture loading, nine-patch drawing and the two widgets that show pictures. The tests
 * paint small pictures of known colours, save them to a temporary directory, point the picture
 * search at it and then load them by name. Results are judged by sizes in points, where files
 * count as 2x, and by probing the colour of single pixels in what was drawn. Setting the search
 * path also drops cached pictures, so a test that writes a file of its own sets the path again
 * before loading it.
 */
#include "platform/resources/resources.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uiimage.h"
#include "platform/ui/uiimageview.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using Probes = QList<QPair<QPoint, QColor>>;
// The alias keeps the comma of the pair type out of the macro, which would otherwise take it for
// two arguments.
Q_DECLARE_METATYPE(Probes)

namespace {
const QColor kCorner(220, 0, 0);
const QColor kEdge(0, 180, 0);
const QColor kMiddle(0, 0, 220);

// A 20 x 20 point picture (40 x 40 pixels): 5-point red corners, green
// edges between them, a blue middle.
QImage ninePatchPicture()
{
    QImage img(40, 40, QImage::Format_ARGB32);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            // Pixels 0 to 9 and 30 to 39 are the outer bands: 10 pixels, or 5 points at 2x. A
            // pixel in both bands is a corner, in one of them an edge, in neither the middle.
            const bool edgeX = x < 10 || x >= 30;
            const bool edgeY = y < 10 || y >= 30;
            img.setPixelColor(x, y, edgeX && edgeY ? kCorner : (edgeX || edgeY) ? kEdge : kMiddle);
        }
    }
    return img;
}

// The size is in pixels, so a 40 x 20 picture loads as 20 x 10 points.
QImage solid(const QSize& pixels, const QColor& c)
{
    QImage img(pixels, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}
} // namespace

class TestImage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void imageNamed_data();
    void imageNamed();
    void missingPictureWarnsOnce();
    void cacheKeepsPicturesUntilThePathChanges();
    void stretchableCaps();
    void drawInRect_data();
    void drawInRect();
    void renderedPixmapIsTwoX();
    void bundleRegistration();
    void candidatePathsStartWithTheEnvironment();

    void buttonImageAboveTitle_data();
    void buttonImageAboveTitle();
    void buttonTaps();
    void buttonStatePictures();
    void imageViewSizes();

private:
    // One directory serves the whole run, so files written by one test are still there for the
    // next. init() rewrites pic.png and nine.png, which undoes the blue pic.png that the cache
    // test leaves behind.
    QTemporaryDir m_dir;
};

void TestImage::init()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(solid({40, 20}, Qt::red).save(m_dir.filePath(u"pic.png"_s)));
    QVERIFY(ninePatchPicture().save(m_dir.filePath(u"nine.png"_s)));
    // Setting the path, even to the same directory, makes the files just written count instead of
    // cached copies.
    UIImage::setSearchPath(m_dir.path());
}

void TestImage::cleanup() { UIImage::setSearchPath({}); }

void TestImage::imageNamed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("points");
    QTest::newRow("by file name") << u"pic.png"_s << QSize(20, 10);
    QTest::newRow("without extension") << u"pic"_s << QSize(20, 10);
    QTest::newRow("nine-patch source") << u"nine.png"_s << QSize(20, 20);
}

void TestImage::imageNamed()
{
    QFETCH(QString, name);
    QFETCH(QSize, points);
    const UIImage image = UIImage::imageNamed(name);
    QVERIFY(!image.isNull());
    // The name is kept as it was asked for: "pic" stays "pic" and does not become "pic.png".
    QCOMPARE(image.name(), name);
    QCOMPARE(image.size(), points);
    QCOMPARE(image.pixmap().devicePixelRatio(), 2.0);
    QCOMPARE(image.pixmap().size(), points * 2);
    QVERIFY(!image.isStretchable());
}

// The first lookup has to give the warning, since a message announced with ignoreMessage that
// never comes fails the test. From then on a warning with the same name is a failure, so the
// second lookup must return a null image silently.
void TestImage::missingPictureWarnsOnce()
{
    QTest::ignoreMessage(QtWarningMsg, "UIImage: no picture named missing_one.png");
    QVERIFY(UIImage::imageNamed(u"missing_one.png"_s).isNull());
    QTest::failOnWarning(QRegularExpression(u"missing_one"_s));
    QVERIFY(UIImage::imageNamed(u"missing_one.png"_s).isNull());
    QVERIFY(UIImage::imageNamed({}).isNull());
}

void TestImage::cacheKeepsPicturesUntilThePathChanges()
{
    const QString file = m_dir.filePath(u"pic.png"_s);
    QCOMPARE(UIImage::imageNamed(u"pic.png"_s).pixmap().toImage().pixelColor(0, 0), QColor(Qt::red));
    QVERIFY(QFile::remove(file));
    QVERIFY(solid({40, 20}, Qt::blue).save(file));
    // The file on disk is blue by now; red shows that the picture came from the cache.
    QCOMPARE(UIImage::imageNamed(u"pic.png"_s).pixmap().toImage().pixelColor(0, 0), QColor(Qt::red));
    // The path is the same as before, yet setting it again is enough to have the file read anew.
    UIImage::setSearchPath(m_dir.path());
    QCOMPARE(UIImage::imageNamed(u"pic.png"_s).pixmap().toImage().pixelColor(0, 0), QColor(Qt::blue));
}

void TestImage::stretchableCaps()
{
    const UIImage nine = UIImage::imageNamed(u"nine.png"_s);
    // The four-int form takes top, left, bottom, right.
    const UIImage caps = nine.resizableImageWithCapInsets(1, 2, 3, 4);
    QVERIFY(caps.isStretchable());
    // QMargins takes left, top, right, bottom. Top 1, left 2, bottom 3, right 4 therefore become
    // (2, 1, 4, 3).
    QCOMPARE(caps.capInsets(), QMargins(2, 1, 4, 3));
    QCOMPARE(caps.pixmap().cacheKey(), nine.pixmap().cacheKey());   // the same pixels
    // Left and top caps; the rest past a one-point middle.
    QCOMPARE(nine.stretchableImageWithLeftCapWidth(5, 8).capInsets(), QMargins(5, 8, 14, 11));
    // The picture is 20 points wide, so a left cap of 5 and a one-point middle leave 20 - 5 - 1 =
    // 14 on the right; a top cap of 8 left 11 at the bottom in the same way. A top cap of 0 gives
    // a bottom cap of 0 and not 19, meaning no split in that direction.
    QCOMPARE(nine.stretchableImageWithLeftCapWidth(5, 0).capInsets(), QMargins(5, 0, 14, 0));
    // A negative inset is raised to 0; the others stay as given.
    QCOMPARE(nine.resizableImageWithCapInsets(QMargins(-3, 2, 2, 2)).capInsets(), QMargins(0, 2, 2, 2));
}

void TestImage::drawInRect_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QSize>("target");   // points
    QTest::addColumn<Probes>("probes");  // points and the colour there

    // With 5-point caps in a 100 x 60 target the right corners start at x = 95 and the bottom ones
    // at y = 55. Points such as (6, 6) and (95, 2) lie close to the borders, so a cap drawn at the
    // wrong size shows up.
    QTest::newRow("caps keep their size")
        << u"caps"_s << QSize(100, 60)
        << Probes{{{1, 1}, kCorner},   {{4, 4}, kCorner},  {{98, 58}, kCorner}, {{95, 2}, kCorner},
                  {{6, 6}, kMiddle},   {{12, 8}, kMiddle}, {{50, 2}, kEdge},    {{2, 30}, kEdge},
                  {{97, 30}, kEdge},   {{50, 57}, kEdge},  {{50, 30}, kMiddle}};
    // The caps want 5 + 5 points but get 6, so they have to shrink. The stretched middle vanishes:
    // at height 30 both sides show the green edge and no blue.
    QTest::newRow("rect narrower than both caps")
        << u"caps"_s << QSize(6, 60) << Probes{{{1, 1}, kCorner}, {{4, 1}, kCorner}, {{1, 30}, kEdge}, {{4, 30}, kEdge}};
    // The whole picture grows 5 times across and 3 times down, so the corners cover 25 x 15
    // points. That makes (12, 8) red here, while it is blue in the row with caps.
    QTest::newRow("no caps: scaled as a whole")
        << u"plain"_s << QSize(100, 60) << Probes{{{12, 8}, kCorner}, {{50, 30}, kMiddle}, {{50, 5}, kEdge}};
    // The right cap is 14 points wide and starts at x = 86. Target x = 90 thus shows source x =
    // 10, still blue, and target x = 98 shows source x = 18, in the green edge.
    QTest::newRow("left and top caps")
        << u"leftTop"_s << QSize(100, 60)
        << Probes{{{2, 2}, kCorner}, {{50, 30}, kMiddle}, {{90, 30}, kMiddle}, {{98, 30}, kEdge}, {{98, 58}, kCorner}};
}

void TestImage::drawInRect()
{
    QFETCH(QString, how);
    QFETCH(QSize, target);
    QFETCH(Probes, probes);
    UIImage image = UIImage::imageNamed(u"nine.png"_s);
    if (how == u"caps")
        image = image.resizableImageWithCapInsets(5, 5, 5, 5);
    else if (how == u"leftTop")
        image = image.stretchableImageWithLeftCapWidth(5, 5);

    QImage canvas(target * 2, QImage::Format_ARGB32_Premultiplied);
    // With twice the pixels and a ratio of 2, the painter works in points while the probes read
    // real pixels.
    canvas.setDevicePixelRatio(2);
    canvas.fill(Qt::white);
    {
        // The block ends the painter before the canvas is read.
        QPainter p(&canvas);
        image.drawInRect(p, QRectF(QPointF(0, 0), QSizeF(target)));
    }
    for (const auto& [point, colour] : probes) {
        // The middle of the point's four pixels.
        const QColor got = canvas.pixelColor(point * 2 + QPoint(1, 1));
        QVERIFY2(got == colour, qPrintable(u"at %1,%2: %3 instead of %4"_s.arg(point.x()).arg(point.y())
                                               .arg(got.name(), colour.name())));
    }
}

void TestImage::renderedPixmapIsTwoX()
{
    const QPixmap pm = UIImage::imageNamed(u"nine.png"_s).resizableImageWithCapInsets(5, 5, 5, 5).renderedPixmap({60, 30});
    QCOMPARE(pm.devicePixelRatio(), 2.0);
    QCOMPARE(pm.size(), QSize(120, 60));
    // The last pixel of the 120 x 60 must be corner red, so the drawing reaches the far end of the
    // pixmap.
    QCOMPARE(pm.toImage().pixelColor(119, 59), kCorner);
    QVERIFY(UIImage().renderedPixmap({10, 10}).isNull());
}

// Builds a bundle on the spot, registers it and loads a picture from it by its bare name. A failed
// registration comes first, to show that it warns, returns false and does not block the later good
// one.
void TestImage::bundleRegistration()
{
    // A real bundle made by the resource compiler from a picture of ours.
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(u"images"_s)));
    QVERIFY(solid({8, 8}, Qt::green).save(dir.filePath(u"images/bundled_test.png"_s)));
    QFile qrc(dir.filePath(u"bundle.qrc"_s));
    QVERIFY(qrc.open(QIODevice::WriteOnly));
    qrc.write("<RCC><qresource prefix=\"/\"><file>images/bundled_test.png</file></qresource></RCC>");
    qrc.close();
    const QString rcc = dir.filePath(u"bundle.rcc"_s);
    QProcess tool;
    // With -binary the tool writes a bundle that can be loaded at run time, not source code to be
    // compiled in.
    tool.start(QStringLiteral(TEST_RCC_TOOL), {u"-binary"_s, qrc.fileName(), u"-o"_s, rcc});
    QVERIFY(tool.waitForFinished());
    QCOMPARE(tool.exitCode(), 0);

    UIImage::setSearchPath({});
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"cannot register bundle"_s));
    QVERIFY(!Resources::registerBundle(dir.filePath(u"absent.rcc"_s)));
    QVERIFY(Resources::registerBundle(rcc));
    QCOMPARE(Resources::bundlePath(), rcc);
    // This picture was never written to m_dir, so finding it shows that the lookup reached the
    // images folder of the bundle.
    const UIImage image = UIImage::imageNamed(u"bundled_test.png"_s);
    QVERIFY(!image.isNull());
    // 8 x 8 pixels: bundled pictures count as 2x just like files from a directory.
    QCOMPARE(image.size(), QSize(4, 4));
    QVERIFY(Resources::registerBundle());   // one is registered: nothing more to look for
}

void TestImage::candidatePathsStartWithTheEnvironment()
{
    qputenv("TUMOPAY_RCC", "/somewhere/else.rcc");
    const QStringList paths = Resources::candidatePaths();
    // Unset before the first check: a failing QCOMPARE leaves the function at once and would leave
    // the variable set for later tests.
    qunsetenv("TUMOPAY_RCC");
    QCOMPARE(paths.size(), 3);
    QCOMPARE(paths.at(0), u"/somewhere/else.rcc"_s);
    QCOMPARE(paths.at(1), QCoreApplication::applicationDirPath() + u"/tumopay.rcc"_s);
    QVERIFY(paths.at(2).endsWith(u"/resources/tumopay.rcc"_s));
    // Without the variable its entry is left out altogether, so two candidates remain instead of
    // three.
    QCOMPARE(Resources::candidatePaths().size(), 2);
}

// In points the pictures are 50 x 40, 200 x 200 and 200 x 20. The first fits the button; the
// second is too tall once the title is counted, and the third is wider than 106.
void TestImage::buttonImageAboveTitle_data()
{
    QTest::addColumn<QSize>("picture");   // pixels, 2x
    QTest::addColumn<QSize>("button");    // points
    QTest::newRow("picture fits") << QSize(100, 80) << QSize(105, 90);
    QTest::newRow("picture too tall, shrunk") << QSize(400, 400) << QSize(105, 90);
    QTest::newRow("picture too wide, shrunk") << QSize(400, 40) << QSize(106, 90);
}

// Checks the relations between the two rectangles instead of fixed numbers, because the title's
// height depends on the font in use.
void TestImage::buttonImageAboveTitle()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, button);
    QVERIFY(solid(picture, Qt::darkRed).save(m_dir.filePath(u"icon.png"_s)));
    // Every row saves another picture as icon.png. Setting the path again keeps the copy cached by
    // the previous row from being used.
    UIImage::setSearchPath(m_dir.path());
    UIButton b;
    b.resize(button);
    b.setImage(UIImage::imageNamed(u"icon.png"_s));
    b.setTitle(u"付款"_s);
    b.setLayout(UIButton::Layout::ImageAboveTitle, 8);

    const QRectF image = b.imageRect();
    const QRectF title = b.titleRect();
    const QSizeF natural = QSizeF(picture) / 2;
    QVERIFY(image.width() <= natural.width() && image.height() <= natural.height());
    // Aspect kept, inside the button, never enlarged.
    QCOMPARE(qRound(image.width() * natural.height()), qRound(image.height() * natural.width()));
    QVERIFY(QRectF(b.rect()).contains(image));
    // The small margin allows for rounding in floating-point layout.
    QVERIFY(title.bottom() <= button.height() + 0.01);
    QCOMPARE(title.top() - image.bottom(), 8.0);
    QCOMPARE(image.center().x(), button.width() / 2.0);
    QCOMPARE(title.center().x(), button.width() / 2.0);
    // The picture and title together are centred vertically.
    QCOMPARE(qRound(image.top() * 2), qRound((button.height() - title.bottom()) * 2));
}

void TestImage::buttonTaps()
{
    UIButton b;
    b.resize(80, 40);
    b.show();
    int taps = 0;
    connect(&b, &UIButton::tapped, this, [&taps] { ++taps; });
    QTest::mouseClick(&b, Qt::LeftButton);
    QCOMPARE(taps, 1);
    // Released outside: no tap.
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(10, 10));
    // x = 120 lies outside the 80-point button, so this press, begun inside, ends without a tap.
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(120, 10));
    QCOMPARE(taps, 1);
    b.setEnabled(false);
    QTest::mouseClick(&b, Qt::LeftButton);
    QCOMPARE(taps, 1);
}

// Walks one button through its states and reads the colour in its middle after each change. The
// steps build on one another: the button is still selected when it gets disabled at the end.
void TestImage::buttonStatePictures()
{
    QVERIFY(solid({20, 20}, Qt::gray).save(m_dir.filePath(u"bg_n.png"_s)));
    QVERIFY(solid({20, 20}, Qt::yellow).save(m_dir.filePath(u"bg_h.png"_s)));
    QVERIFY(solid({20, 20}, Qt::cyan).save(m_dir.filePath(u"bg_s.png"_s)));
    UIImage::setSearchPath(m_dir.path());
    UIButton b;
    b.resize(60, 30);
    b.setBackgroundImage(UIImage::imageNamed(u"bg_n.png"_s), UIImage::imageNamed(u"bg_h.png"_s));
    b.show();
    auto colour = [&b] {
        const QImage shot = b.grab().toImage();
        // grab() returns device pixels, so the point (30, 15) has to be scaled by the ratio of the
        // shot.
        return shot.pixelColor(QPoint(30, 15) * shot.devicePixelRatio());
    };
    QCOMPARE(b.currentState(), UIButton::State::Normal);
    QCOMPARE(colour(), QColor(Qt::gray));
    // Only a press, with no release, which holds the button in the highlighted state for the next
    // two checks.
    QTest::mousePress(&b, Qt::LeftButton);
    QCOMPARE(b.currentState(), UIButton::State::Highlighted);
    QCOMPARE(colour(), QColor(Qt::yellow));
    QTest::mouseRelease(&b, Qt::LeftButton);
    b.setSelected(true);
    QCOMPARE(b.currentState(), UIButton::State::Selected);
    QCOMPARE(colour(), QColor(Qt::gray));   // no selected picture: the normal one
    b.setSelectedBackgroundImage(UIImage::imageNamed(u"bg_s.png"_s));
    QCOMPARE(colour(), QColor(Qt::cyan));
    // Tapping a selected button does not toggle it.
    QTest::mouseClick(&b, Qt::LeftButton);
    QVERIFY(b.isSelected());
    b.setEnabled(false);
    QCOMPARE(b.currentState(), UIButton::State::Disabled);
    // Disabled takes precedence over selected: the button is still selected, yet shows the normal
    // picture and not the cyan one.
    QCOMPARE(colour(), QColor(Qt::gray));
    // The hint follows the 20 x 20 pixel background, 10 x 10 points, and not the 60 x 30 the
    // button was resized to.
    QCOMPARE(b.sizeHint(), QSize(10, 10));
}

void TestImage::imageViewSizes()
{
    UIImageView view(UIImage::imageNamed(u"pic.png"_s));
    QCOMPARE(view.size(), QSize(20, 10));
    // The text holds the name of the picture, so a view can be identified by it.
    QCOMPARE(view.text(), u"pic.png"_s);
    view.resize(40, 40);
    view.setScaleAspectFit(true);
    const QImage shot = view.grab().toImage();
    const qreal dpr = shot.devicePixelRatio();
    // 40 x 20 centred in 40 x 40: red in the middle band, background above.
    QCOMPARE(shot.pixelColor(QPoint(20, 20) * dpr), QColor(Qt::red));
    QVERIFY(shot.pixelColor(QPoint(20, 5) * dpr) != QColor(Qt::red));
}

QTEST_MAIN(TestImage)
#include "tst_image.moc"
