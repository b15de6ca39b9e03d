/*
 * Checks the small helpers around the widgets: stretchable pictures, line fitting, the label,
 * button and image view factories, and the colour of the activity spinner. The picture tests rely
 * on files written once into a temporary folder, which is made the image search path for the whole
 * run and cleared at the end. The factories are called with and without their optional arguments,
 * and the widgets they return are inspected for parent, geometry and look. The spinner is drawn
 * into an image so that its pixels can be read.
 */
#include "platform/ui/uibutton.h"
#include "platform/ui/uifont.h"
#include "platform/ui/uiimageview.h"
#include "widgets/controlfactory.h"
#include "widgets/imagescale.h"
#include "widgets/linefitting.h"
#include "widgets/zqactivityindicator.h"

#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestHelpers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void capsFromTheName_data();
    void capsFromTheName();
    void capsFromInsets_data();
    void capsFromInsets();

    void lineFitting_data();
    void lineFitting();

    void labelFactory();
    void buttonFactory();
    void imageViewFactory();

    void spinnerSpokesTakeTheirColour_data();
    void spinnerSpokesTakeTheirColour();

private:
    QTemporaryDir m_pictures;
};

void TestHelpers::initTestCase()
{
    QVERIFY(m_pictures.isValid());
    // Pictures of 20 by 10 points, at 2x.
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // The files hold the same picture and differ just in name, since the insets are read from the
    // part between the # signs.
    for (const QString& name : {u"bg2#2_0_2_0#.png"_s, u"t.png"_s, u"bg#a_1_2_3#.png"_s, u"bg#1_2_3#.png"_s,
                                u"x#1_2_3_4#y#.png"_s, u"b#1.5_2_3.9_4#.png"_s, u"plain.png"_s})
        QVERIFY(image.save(m_pictures.filePath(name), "PNG"));
    // The search path outlives a single test function, so it is set once here and taken back in
    // cleanupTestCase().
    UIImage::setSearchPath(m_pictures.path());
}

void TestHelpers::cleanupTestCase()
{
    UIImage::setSearchPath({});
}

void TestHelpers::capsFromTheName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("stretchable");
    QTest::addColumn<QMargins>("caps");   // left, top, right, bottom
    QTest::newRow("top and bottom 2") << u"bg2#2_0_2_0#.png"_s << true << QMargins(0, 2, 0, 2);
    // The name gives top, left, bottom, right, while QMargins takes left, top, right, bottom. So
    // 1.5_2_3.9_4 becomes (2, 1, 4, 3), with 3.9 cut to 3 and not rounded to 4.
    QTest::newRow("fractions cut") << u"b#1.5_2_3.9_4#.png"_s << true << QMargins(2, 1, 4, 3);
    QTest::newRow("no insets") << u"t.png"_s << false << QMargins();
    // A name whose insets cannot be read still loads as an ordinary picture; the same goes for too
    // few numbers or too many # parts.
    QTest::newRow("not a number") << u"bg#a_1_2_3#.png"_s << false << QMargins();
    QTest::newRow("three numbers") << u"bg#1_2_3#.png"_s << false << QMargins();
    QTest::newRow("four parts") << u"x#1_2_3_4#y#.png"_s << false << QMargins();
}

void TestHelpers::capsFromTheName()
{
    QFETCH(QString, name);
    QFETCH(bool, stretchable);
    QFETCH(QMargins, caps);
    const UIImage image = imageScaleNamed(name);
    QVERIFY(!image.isNull());
    QCOMPARE(image.name(), name);
    QCOMPARE(image.isStretchable(), stretchable);
    // The caps are compared for stretchable pictures alone; the other rows carry an empty
    // placeholder.
    if (stretchable)
        QCOMPARE(image.capInsets(), caps);
}

void TestHelpers::capsFromInsets_data()
{
    QTest::addColumn<QMarginsF>("insets");   // left, top, right, bottom
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    // Left and right give one cap and top and bottom the other, the larger winning: max(3, 5) = 5
    // and max(1, 4) = 4.
    QTest::newRow("larger of each pair") << QMarginsF(3, 1, 5, 4) << 5 << 4;
    QTest::newRow("cut to whole numbers") << QMarginsF(2.9, 6.7, 1, 0) << 2 << 6;
    QTest::newRow("left only") << QMarginsF(8, 0, 0, 0) << 8 << 0;
}

void TestHelpers::capsFromInsets()
{
    QFETCH(QMarginsF, insets);
    QFETCH(int, left);
    QFETCH(int, top);
    const UIImage image = imageScaleNamed(u"plain.png"_s, insets);
    QVERIFY(image.isStretchable());
    // The right and bottom caps depend on how the picture is stretched, so the expected value
    // comes from the image's own method instead of fixed numbers.
    QCOMPARE(image.capInsets(), UIImage::imageNamed(u"plain.png"_s).stretchableImageWithLeftCapWidth(left, top).capInsets());
    QCOMPARE(image.capInsets().left(), left);
    QCOMPARE(image.capInsets().top(), top);
}

void TestHelpers::lineFitting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<int>("lastLineStart");
    QTest::addColumn<int>("rows");
    // CJK characters all have one advance; widths are multiples of it.
    const QFont font = UIFont::systemFontOfSize(15);
    // Measured with the same font that lineFitting() passes in. Widths such as 3.5 characters keep
    // clear of a boundary, where rounding could tip the result.
    const QFontMetricsF m(font);
    const QString c = u"一"_s;
    const qreal w = m.horizontalAdvance(c);
    const QString t45 = c.repeated(45);
    // An empty text still counts as one row, starting at 0.
    QTest::newRow("empty") << QString() << 100.0 << 0 << 1;
    QTest::newRow("short fits") << c.repeated(5) << m.horizontalAdvance(c.repeated(5)) << 0 << 1;
    // Three characters fit into 3.5 widths, so the second and last line starts at index 3.
    QTest::newRow("short does not fit") << c.repeated(5) << 3.5 * w << 3 << 2;
    // A line that fits exactly is accepted: 20 + 20 + 5 characters make three rows, the last from
    // 40.
    QTest::newRow("exactly twenty a line") << t45 << m.horizontalAdvance(c.repeated(20)) << 40 << 3;
    // Ten fit on a line, so 45 characters make 10 + 10 + 10 + 10 + 5: five rows, the last from 40.
    QTest::newRow("twenty too wide") << t45 << 10.5 * w << 40 << 5;
    // More than twenty may stand on a line: 26 + 19 makes two rows, the last from 26.
    QTest::newRow("twenty narrower, grows") << t45 << 26.5 * w << 26 << 2;
    // Each line takes at least one character even when none fits; otherwise the fitting could not
    // move forward. Four characters give four rows.
    QTest::newRow("narrower than one character") << c.repeated(4) << w / 2 << 3 << 4;
    QTest::newRow("last run of twenty remaining") << c.repeated(40) << 30.5 * w << 30 << 2;
}

void TestHelpers::lineFitting()
{
    QFETCH(QString, text);
    QFETCH(qreal, width);
    QFETCH(int, lastLineStart);
    QFETCH(int, rows);
    const TextRows r = calculateRowWithFontAndWidth(text, UIFont::systemFontOfSize(15), width);
    QCOMPARE(r.lastLineStart, lastLineStart);
    QCOMPARE(r.rows, rows);
}

void TestHelpers::labelFactory()
{
    QWidget parent;
    // The two empty optionals leave font and colour at the label's defaults; the parent owns the
    // label.
    QLabel* plain = newLabelWithText(u"金额"_s, QRect(10, 20, 100, 30), std::nullopt, std::nullopt, &parent);
    QCOMPARE(plain->parentWidget(), &parent);
    QCOMPARE(plain->text(), u"金额"_s);
    QCOMPARE(plain->geometry(), QRect(10, 20, 100, 30));
    QVERIFY(!plain->autoFillBackground());
    const QFont defaultFont = plain->font();

    const QFont big = UIFont::boldSystemFontOfSize(20);
    // Made without a parent, the label belongs to the caller, hence the unique_ptr.
    std::unique_ptr<QLabel> styled(newLabelWithText(QString(), QRect(), big, QColor(195, 61, 36)));
    QVERIFY(!styled->parentWidget());
    QCOMPARE(styled->font(), big);
    QVERIFY(styled->font() != defaultFont);
    QCOMPARE(styled->palette().color(QPalette::WindowText), QColor(195, 61, 36));
    QVERIFY(styled->text().isEmpty());

    // Names typed by other customers (payees' account names) are shown as
    // they are, never as markup.
    const QString markup = u"<span style='font-size:1px'>李</span>张三&lt;"_s;
    QLabel* named = newLabelWithText(markup, QRect(0, 0, 200, 20), big, std::nullopt, &parent);
    // Reading the markup would hide the tags and shrink part of the text, so an equal size hint to
    // this plain label shows it was taken literally.
    QLabel reference;
    reference.setTextFormat(Qt::PlainText);
    reference.setFont(big);
    reference.setText(markup);
    QCOMPARE(named->text(), markup);
    QCOMPARE(named->sizeHint(), reference.sizeHint());
}

void TestHelpers::buttonFactory()
{
    QWidget parent;
    int taps = 0;
    // Held by pointer so that the target can be destroyed midway while the button lives on.
    auto target = std::make_unique<QObject>();
    const UIImage normal = UIImage::imageNamed(u"plain.png"_s);
    UIButton* b = newButtonWithImage(normal, UIImage(), QRect(0, 0, 80, 30), u"确定"_s, QColor(Qt::white),
                                     QColor(Qt::black), UIFont::boldSystemFontOfSize(13), target.get(),
                                     [&taps] { ++taps; }, QPointF(1, -1), &parent);
    QCOMPARE(b->parentWidget(), &parent);
    QCOMPARE(b->title(), u"确定"_s);
    QCOMPARE(b->titleColor(), QColor(Qt::white));
    QCOMPARE(b->titleFont(), UIFont::boldSystemFontOfSize(13));
    QCOMPARE(b->backgroundImage().name(), u"plain.png"_s);
    QCOMPARE(b->geometry(), QRect(0, 0, 80, 30));
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(taps, 1);
    // A press released outside is no tap.
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(200, 200));
    QCOMPARE(taps, 1);
    // The action dies with its target.
    target.reset();
    // The button still takes the click, but the action must not run once its target is gone.
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(taps, 1);

    // Everything optional is left out, including target and action. The title colour falls back to
    // black, and the click at the end must pass without an action to call.
    UIButton* bare = newButtonWithImage(UIImage(), UIImage(), QRect(1, 2, 3, 4), QString(), std::nullopt, std::nullopt,
                                        std::nullopt, nullptr, nullptr, &parent);
    QVERIFY(bare->title().isEmpty());
    QCOMPARE(bare->titleColor(), QColor(Qt::black));
    QTest::mouseClick(bare, Qt::LeftButton);
}

void TestHelpers::imageViewFactory()
{
    QWidget parent;
    const UIImage image = UIImage::imageNamed(u"plain.png"_s);
    UIImageView* v = newImageViewWithImage(image, QRect(5, 6, 70, 80), &parent);
    QCOMPARE(v->parentWidget(), &parent);
    QCOMPARE(v->geometry(), QRect(5, 6, 70, 80));
    QCOMPARE(v->image().name(), u"plain.png"_s);
}

void TestHelpers::spinnerSpokesTakeTheirColour_data()
{
    QTest::addColumn<bool>("setColour");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("white unless told") << false << QColor(Qt::white);
    QTest::newRow("dark for light rows") << true << QColor(Qt::darkGray);
}

void TestHelpers::spinnerSpokesTakeTheirColour()
{
    QFETCH(bool, setColour);
    QFETCH(QColor, colour);
    ZQActivityIndicator spinner;
    if (setColour)
        spinner.setColor(colour);
    QCOMPARE(spinner.color(), colour);
    QImage image(spinner.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the widget's background, so what lands on the transparent
    // image is the spokes.
    spinner.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The newest spoke is drawn opaque, in the spokes' colour.
    QRgb strongest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > qAlpha(strongest))
                strongest = image.pixel(x, y);
        }
    }
    QCOMPARE(qAlpha(strongest), 255);
    // QColor built from a QRgb drops the alpha, which is why the opacity is checked separately
    // above.
    QCOMPARE(QColor(strongest), colour);
}

QTEST_MAIN(TestHelpers)
#include "tst_helpers.moc"
