// The notice text view: lines, segments, embedded views and their
// underlines, and rows that would not fit.

#include "platform/ui/uibutton.h"
#include "platform/ui/uifont.h"
#include "widgets/zqtextformatview.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// Rounds up, so a label of this width never cuts the last glyph: an advance of 40.2 gives 41. The
// view has to round the same way for the widths to match.
int widthIn(const QFont& font, const QString& text)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}
} // namespace

// Lays out short notices in a ZQTextFormatView and checks the labels and embedded views it places.
// Line breaks start new rows and "$$$" marks the spot for the next embedded view. Expected
// positions are computed from font metrics through widthIn(), not written as fixed numbers, so
// they hold for whichever font is installed.
class TestTextFormatView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaults();
    void linesAreTwentyOnePointsApart();
    void segmentsAndEmbeddedViewsSitSideBySide();
    void aViewWithoutTextKeepsItsWidth();
    void tooWideTextGoesOnBelowWithoutCutting();
    void relayoutReplacesTheLabels();
};

void TestTextFormatView::defaults()
{
    ZQTextFormatView v(QRect(0, 0, 300, 100));
    QCOMPARE(v.font().pixelSize(), 16);
    QCOMPARE(v.textColor(), QColor(Qt::white));
    v.setFormatText(u"甲"_s);
    // The colour is written with its alpha first, so white is looked for as "#ffffffff".
    QVERIFY(v.segmentLabels().first()->styleSheet().contains(QColor(Qt::white).name(QColor::HexArgb)));
}

void TestTextFormatView::linesAreTwentyOnePointsApart()
{
    ZQTextFormatView v(QRect(0, 0, 300, 100));
    v.setFont(UIFont::systemFontOfSize(14));
    v.setFormatText(u"提示：\n第二行\n\n第四行"_s);
    const QList<QLabel*> labels = v.segmentLabels();
    // The empty third line has no label but keeps its row.
    QCOMPARE(labels.size(), 3);
    // Tops are 21 times the row index; the labels stand in rows 0, 1 and 3, which gives 0, 21 and
    // 63.
    const int ys[] = {0, 21, 63};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(labels.at(i)->y(), ys[i]);
        QCOMPARE(labels.at(i)->x(), 0);
        QCOMPARE(labels.at(i)->height(), 21);
        QCOMPARE(labels.at(i)->width(), widthIn(v.font(), labels.at(i)->text()));
    }
    // Four rows of 21, the empty one included.
    QCOMPARE(v.textHeight(), 84);
}

void TestTextFormatView::segmentsAndEmbeddedViewsSitSideBySide()
{
    ZQTextFormatView v(QRect(0, 0, 300, 100));
    const QFont font = UIFont::systemFontOfSize(14);
    v.setFont(font);
    v.setTextColor(QColor(79, 82, 87));
    auto* phone = new QLabel(u"95588"_s);
    auto* link = new UIButton;
    link->setTitle(u"在线客服"_s);
    v.setFormatViews({phone, link});
    // Two separators split the text into three segments, and the views fill the gaps in the order
    // they were given.
    v.setFormatText(u"请拨打$$$或$$$咨询"_s);
    const QList<QLabel*> labels = v.segmentLabels();
    QCOMPARE(labels.size(), 3);
    // Follows the row from left to right: each piece starts one point after the end of the one
    // before, so a first piece 42 wide puts the next at 43.
    int x = 0;
    QCOMPARE(labels.at(0)->x(), x);
    x += widthIn(font, u"请拨打"_s) + 1;
    QCOMPARE(phone->geometry(), QRect(x, 0, widthIn(font, u"95588"_s), 21));
    x += phone->width() + 1;
    QCOMPARE(labels.at(1)->x(), x);
    x += widthIn(font, u"或"_s) + 1;
    QCOMPARE(link->geometry(), QRect(x, 0, widthIn(font, u"在线客服"_s), 21));
    x += link->width() + 1;
    QCOMPARE(labels.at(2)->x(), x);
    // Only the button is underlined, in the text colour, 17 points down.
    QCOMPARE(phone->findChildren<QWidget*>(u"underline"_s).size(), 0);
    const QList<QWidget*> lines = link->findChildren<QWidget*>(u"underline"_s);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first()->geometry(), QRect(0, 17, link->width(), 1));
    QCOMPARE(lines.first()->palette().color(QPalette::Window), QColor(79, 82, 87));
}

void TestTextFormatView::aViewWithoutTextKeepsItsWidth()
{
    ZQTextFormatView v(QRect(0, 0, 300, 100));
    auto* icon = new QWidget;
    // Without text to measure, the view's own width of 30 is kept, while its height of 10 is
    // replaced by the row height.
    icon->resize(30, 10);
    v.setFormatViews({icon});
    // More separators than views: the extra gap stays empty.
    v.setFormatText(u"a$$$b$$$c"_s);
    QCOMPARE(icon->width(), 30);
    QCOMPARE(icon->height(), 21);
    QCOMPARE(v.segmentLabels().size(), 3);
    // right() is x + width - 1, so adding 2 gives the usual one-point gap: a label at 40 with
    // width 8 has its right edge at 47, and the next starts at 49.
    QCOMPARE(v.segmentLabels().at(2)->x(), v.segmentLabels().at(1)->geometry().right() + 2);
}

void TestTextFormatView::tooWideTextGoesOnBelowWithoutCutting()
{
    const QFont font = UIFont::systemFontOfSize(14);
    const QString line = u"付款和记录查询需要先用Norvane网银账户登录。"_s;
    // Twenty points short of the full line, so it has to break into two rows.
    const int narrow = widthIn(font, line) - 20;
    ZQTextFormatView v(QRect(0, 0, narrow, 100));
    v.setFont(font);
    v.setFormatText(u"提示：\n"_s + line + u"\n收款无需登录。"_s);
    const QList<QLabel*> labels = v.segmentLabels();
    QCOMPARE(labels.size(), 4);
    QString joined;
    // Labels 1 and 2 are the two halves of the long line; label 0 is the heading and label 3 the
    // last line.
    for (QLabel* l : labels.mid(1, 2)) {
        QVERIFY2(l->geometry().right() < narrow, qPrintable(l->text()));
        joined += l->text();
    }
    // Joining the halves must give back the line exactly, with no character lost or added at the
    // break.
    QCOMPARE(joined, line);
    // No row begins with the full stop; the rows below move down.
    QVERIFY(labels.at(2)->text().size() > 1);
    QCOMPARE(labels.at(2)->y(), 42);
    QCOMPARE(labels.at(3)->y(), 63);
}

void TestTextFormatView::relayoutReplacesTheLabels()
{
    ZQTextFormatView v(QRect(0, 0, 300, 100));
    v.setFormatText(u"一\n二"_s);
    v.setFormatText(u"三"_s);
    QCOMPARE(v.segmentLabels().size(), 1);
    // Counts the actual children too, because old labels dropped from the list but not yet deleted
    // would still be drawn.
    QCOMPARE(v.contentView()->findChildren<QLabel*>().size(), 1);
}

QTEST_MAIN(TestTextFormatView)
#include "tst_textformatview.moc"
