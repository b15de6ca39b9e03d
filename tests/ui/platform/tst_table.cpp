/*
 * Drives a table view in a shown widget and checks where it puts its rows, what taps and drags do,
 * what a reload leaves behind and what is painted. The data come from a shape, a list of sections
 * with their row, header and footer heights, which one model serves as both data source and
 * delegate. A test stores a shape in the model and reloads; the table then asks the model for
 * counts, heights and views, and reports selected rows back to it. The image search path is shared
 * by the whole process, so it is emptied after each test.
 */
#include "platform/ui/uiimage.h"
#include "platform/ui/uitableview.h"

#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

// A height of 0 stands for no header or no footer: the model then returns no view for it, and the
// layout test expects a null pointer.
struct SectionShape
{
    QList<int> rowHeights;
    int headerHeight = 0;
    int footerHeight = 0;
};
using TableShape = QList<SectionShape>;
Q_DECLARE_METATYPE(TableShape)

// A table owner built from a table shape; it records the rows it was told about.
class ShapeModel : public UITableViewDataSource, public UITableViewDelegate
{
public:
    // Follow each change with reloadData(), so that the table's counts match it. The methods below
    // index the lists unchecked, so the table may ask only for sections and rows within those
    // counts.
    TableShape shape;
    QList<IndexPath> selected;
    UIImage background, selectedBackground;
    std::function<void(UITableView*, const IndexPath&)> onSelect;

    int numberOfSectionsInTableView(UITableView*) override { return int(shape.size()); }
    int numberOfRowsInSection(UITableView*, int section) override
    {
        return int(shape[section].rowHeights.size());
    }
    UITableViewCell* cellForRowAtIndexPath(UITableView*, const IndexPath& path) override
    {
        auto* cell = new UITableViewCell;
        cell->textLabel()->setText(u"row %1.%2"_s.arg(path.section).arg(path.row));
        cell->setBackgroundImage(background);
        cell->setSelectedBackgroundImage(selectedBackground);
        // Section and row in one number: row 2 of section 1 gets 102. Unique as long as a section
        // has at most 100 rows.
        cell->setTag(path.section * 100 + path.row);
        return cell;
    }
    int heightForRowAtIndexPath(UITableView*, const IndexPath& path) override
    {
        return shape[path.section].rowHeights[path.row];
    }
    int heightForHeaderInSection(UITableView*, int section) override { return shape[section].headerHeight; }
    int heightForFooterInSection(UITableView*, int section) override { return shape[section].footerHeight; }
    QWidget* viewForHeaderInSection(UITableView*, int section) override
    {
        if (shape[section].headerHeight == 0)
            return nullptr;
        auto* w = new QWidget;
        w->setObjectName(u"header%1"_s.arg(section));
        return w;
    }
    QWidget* viewForFooterInSection(UITableView*, int section) override
    {
        if (shape[section].footerHeight == 0)
            return nullptr;
        auto* w = new QWidget;
        w->setObjectName(u"footer%1"_s.arg(section));
        return w;
    }
    void didSelectRowAtIndexPath(UITableView* table, const IndexPath& path) override
    {
        selected.append(path);
        // Called after the path is stored: the hook may reload the table, and the copy in the list
        // no longer depends on the reference passed in.
        if (onSelect)
            onSelect(table, path);
    }
};

class TestTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void tapSelectsOneRow();
    void dragScrollsWithoutSelecting();
    void deselect_data();
    void deselect();
    void reloadRebuildsCells();
    void reloadFromTheTapItself();
    void cellWithSelectionOffIgnoresTaps();
    void cellDrawsItsPictures();
    void screenBackgroundShowsBetweenRows();

private:
    void load(const TableShape& shape)
    {
        m_model->shape = shape;
        m_table->reloadData();
    }
    std::unique_ptr<UITableView> m_table;
    std::unique_ptr<ShapeModel> m_model;
};

void TestTable::init()
{
    m_model = std::make_unique<ShapeModel>();
    m_table = std::make_unique<UITableView>();
    m_table->setDataSource(m_model.get());
    m_table->setDelegate(m_model.get());
    m_table->resize(320, 400);
    m_table->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_table.get()));
}

void TestTable::cleanup()
{
    // Table first: it was given plain pointers to the model, which has to outlive it.
    m_table.reset();
    m_model.reset();
    UIImage::setSearchPath({});
}

void TestTable::layout_data()
{
    QTest::addColumn<TableShape>("shape");
    QTest::addColumn<int>("tableHeader");   // height of a table header view, 0 for none
    QTest::addColumn<int>("inset");         // left and right row inset
    QTest::addColumn<QList<QRect>>("rows");  // in order of the rows
    QTest::addColumn<QList<int>>("headerY"); // y of each section header view, -1 for none
    QTest::addColumn<QList<int>>("footerY"); // likewise for the footer views
    QTest::addColumn<int>("height");

    QTest::newRow("default heights") << TableShape{{{44, 44, 44}}} << 0 << 0
                                     << QList<QRect>{{0, 0, 320, 44}, {0, 44, 320, 44}, {0, 88, 320, 44}}
                                     << QList<int>{-1} << QList<int>{-1} << 132;
    // Section 0 has its header at 0 to 30, rows at 30 and 80, its footer at 140 to 150. Section 1
    // follows with its header at 150 and its row at 170 to 214, the total height.
    QTest::newRow("headers and footers")
        << TableShape{{{50, 60}, 30, 10}, {{44}, 20, 0}} << 0 << 0
        << QList<QRect>{{0, 30, 320, 50}, {0, 80, 320, 60}, {0, 170, 320, 44}} << QList<int>{0, 150} << QList<int>{140, -1} << 214;
    // The table header takes the first 100 points, the row 100 to 140, the footer 140 to 155. The
    // inset narrows the row from both sides to 300, while the footer keeps the full 320.
    QTest::newRow("table header and inset rows")
        << TableShape{{{40}, 0, 15}} << 100 << 10 << QList<QRect>{{10, 100, 300, 40}} << QList<int>{-1} << QList<int>{140}
        << 155;
    // A section with no rows still takes room for its header and footer, 60 to 80 and 80 to 85, so
    // the next row starts at 85.
    QTest::newRow("empty section in between")
        << TableShape{{{30, 30}}, {{}, 20, 5}, {{30}}} << 0 << 0
        << QList<QRect>{{0, 0, 320, 30}, {0, 30, 320, 30}, {0, 85, 320, 30}} << QList<int>{-1, 60, -1} << QList<int>{-1, 80, -1}
        << 115;
}

void TestTable::layout()
{
    QFETCH(TableShape, shape);
    QFETCH(int, tableHeader);
    QFETCH(int, inset);
    QFETCH(QList<QRect>, rows);
    QFETCH(QList<int>, headerY);
    QFETCH(QList<int>, footerY);
    QFETCH(int, height);

    if (tableHeader > 0) {
        auto* header = new QWidget;
        header->resize(320, tableHeader);
        m_table->setTableHeaderView(header);
    }
    m_table->setRowInset(inset, inset);
    load(shape);

    QCOMPARE(m_table->numberOfSections(), shape.size());
    QCOMPARE(m_table->contentHeight(), height);
    // Counts rows across all sections, as the expected rectangles stand in one flat list; at the
    // end it must have used up that list.
    int i = 0;
    for (int s = 0; s < shape.size(); ++s) {
        QCOMPARE(m_table->numberOfRowsInSection(s), shape[s].rowHeights.size());
        QWidget* header = m_table->headerViewForSection(s);
        if (headerY[s] < 0) {
            QCOMPARE(header, nullptr);
        } else {
            QVERIFY(header);
            QCOMPARE(header->geometry(), QRect(0, headerY[s], 320, shape[s].headerHeight));
        }
        QWidget* footer = m_table->footerViewForSection(s);
        if (footerY[s] < 0) {
            QCOMPARE(footer, nullptr);
        } else {
            QVERIFY(footer);
            QCOMPARE(footer->geometry(), QRect(0, footerY[s], 320, shape[s].footerHeight));
        }
        for (int r = 0; r < shape[s].rowHeights.size(); ++r, ++i) {
            const IndexPath path{s, r};
            QCOMPARE(m_table->rectForRowAtIndexPath(path), rows[i]);
            UITableViewCell* cell = m_table->cellForRowAtIndexPath(path);
            QVERIFY(cell);
            QCOMPARE(cell->geometry(), rows[i]);
            QCOMPARE(cell->objectName(), u"cell_%1_%2"_s.arg(s).arg(r));
            QCOMPARE(cell->tag(), s * 100 + r);
            QCOMPARE(m_table->indexPathForCell(cell), std::optional<IndexPath>(path));
            QVERIFY(cell->isVisible());
        }
    }
    QCOMPARE(i, rows.size());
    QCOMPARE(m_table->cellForRowAtIndexPath({int(shape.size()), 0}), nullptr);
    QCOMPARE(m_table->rectForRowAtIndexPath({0, 99}), QRect());
}

void TestTable::tapSelectsOneRow()
{
    load({{{44, 44, 44}}});
    UITableViewCell* first = m_table->cellForRowAtIndexPath({0, 1});
    UITableViewCell* second = m_table->cellForRowAtIndexPath({0, 2});
    QTest::mouseClick(first, Qt::LeftButton);
    QCOMPARE(m_model->selected, (QList<IndexPath>{IndexPath{0, 1}}));
    QVERIFY(first->isSelected());
    QCOMPARE(first->selectionOpacity(), 1.0);

    // A tap on the text label reaches its row as well.
    QTest::mouseClick(second->textLabel(), Qt::LeftButton);
    QCOMPARE(m_model->selected, (QList<IndexPath>{{0, 1}, {0, 2}}));
    QVERIFY(!first->isSelected());
    QVERIFY(second->isSelected());
    QCOMPARE(m_table->indexPathForSelectedRow(), (std::optional<IndexPath>(IndexPath{0, 2})));

    // Pressed on one row, released on another: no tap.
    QTest::mousePress(first, Qt::LeftButton, {}, QPoint(10, 40));
    // In the coordinates of a cell 44 high, 48 lies 4 points inside the next row; the press at 40
    // was still in its own.
    QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(10, 43 + 5));
    QCOMPARE(m_model->selected.size(), 2);
}

void TestTable::dragScrollsWithoutSelecting()
{
    load({{QList<int>(20, 44)}});
    QCOMPARE(m_table->contentHeight(), 880);
    QSignalSpy ended(m_table.get(), &UITableView::didEndDragging);
    // Row 3 spans 132 to 176 and is in view. The pointer goes from 20 to -40 in the cell, 60
    // points up, which is the offset expected below, well within the 480 that 880 of content
    // leaves to scroll in a height of 400.
    UITableViewCell* cell = m_table->cellForRowAtIndexPath({0, 3});
    QTest::mousePress(cell, Qt::LeftButton, {}, QPoint(100, 20));
    QTest::mouseMove(cell, QPoint(100, -40));
    QTest::mouseRelease(cell, Qt::LeftButton, {}, QPoint(100, -40));
    QCOMPARE(m_table->contentOffset(), 60);
    QCOMPARE(ended.size(), 1);
    QVERIFY(m_model->selected.isEmpty());
    QVERIFY(!cell->isSelected());
}

void TestTable::deselect_data()
{
    QTest::addColumn<bool>("animated");
    QTest::newRow("immediate") << false;
    QTest::newRow("animated") << true;
}

void TestTable::deselect()
{
    QFETCH(bool, animated);
    load({{{44, 44}}});
    m_table->selectRowAtIndexPath({0, 0});
    UITableViewCell* cell = m_table->cellForRowAtIndexPath({0, 0});
    QVERIFY(cell->isSelected());
    m_table->deselectRowAtIndexPath({0, 0}, animated);
    QVERIFY(!cell->isSelected());
    QVERIFY(!m_table->indexPathForSelectedRow());
    // Animated, the selected look fades out instead of vanishing.
    QCOMPARE(cell->selectionOpacity(), animated ? 1.0 : 0.0);
    if (animated) {
        // The first wait has to catch the fade midway, so the fade must last longer than the pause
        // between two looks of QTRY_VERIFY.
        QTRY_VERIFY(cell->selectionOpacity() < 1.0 && cell->selectionOpacity() > 0.0);
        QTRY_COMPARE(cell->selectionOpacity(), 0.0);
    }
    // Selecting again during or after the fade shows the full look at once.
    m_table->selectRowAtIndexPath({0, 0});
    QCOMPARE(cell->selectionOpacity(), 1.0);
}

void TestTable::reloadRebuildsCells()
{
    load({{{44, 44, 44}}});
    m_table->selectRowAtIndexPath({0, 2});
    QPointer<UITableViewCell> old = m_table->cellForRowAtIndexPath({0, 0});
    m_model->shape = {{{60, 70}}, {{30}, 25, 0}};
    m_table->reloadData();
    QCOMPARE(m_table->numberOfSections(), 2);
    QCOMPARE(m_table->numberOfRowsInSection(0), 2);
    // Rows of 60 and 70 end at 130, the header of section 1 takes 25 up to 155, its row 30 up to
    // 185.
    QCOMPARE(m_table->contentHeight(), 185);
    QCOMPARE(m_table->rectForRowAtIndexPath({1, 0}), QRect(0, 155, 320, 30));
    QVERIFY(!m_table->indexPathForSelectedRow());
    QVERIFY(m_table->cellForRowAtIndexPath({0, 0}) != old);
    QVERIFY(!m_table->cellForRowAtIndexPath({0, 2}));
    // The old cell is still used here, right after the reload: it has to be hidden at once but
    // deleted later, from the event loop. That also keeps the address compared above from being
    // reused by a new cell.
    QVERIFY(!old->isVisible());
    QTRY_VERIFY(old.isNull());
}

void TestTable::reloadFromTheTapItself()
{
    load({{{44, 44}}});
    int reloads = 0;
    // The reload runs inside the mouse event of the tapped cell. Were the cell deleted on the
    // spot, the rest of that event would run on a destroyed object.
    m_model->onSelect = [&reloads](UITableView* table, const IndexPath&) {
        ++reloads;
        table->reloadData();
    };
    QTest::mouseClick(m_table->cellForRowAtIndexPath({0, 1}), Qt::LeftButton);
    QCOMPARE(reloads, 1);
    QCOMPARE(m_table->numberOfRowsInSection(0), 2);
    // Asks for the cell again, since the reload has replaced it; the new one must take taps too.
    QTest::mouseClick(m_table->cellForRowAtIndexPath({0, 0}), Qt::LeftButton);
    QCOMPARE(reloads, 2);
}

void TestTable::cellWithSelectionOffIgnoresTaps()
{
    load({{{44}}});
    UITableViewCell* cell = m_table->cellForRowAtIndexPath({0, 0});
    cell->setSelectionEnabled(false);
    QTest::mouseClick(cell, Qt::LeftButton);
    // Selecting from code is refused as well, not just the tap.
    m_table->selectRowAtIndexPath({0, 0});
    QVERIFY(m_model->selected.isEmpty());
    QVERIFY(!cell->isSelected());
}

void TestTable::screenBackgroundShowsBetweenRows()
{
    // A red screen behind a table with a gap under its one row: the gap shows red.
    QWidget screen;
    screen.resize(320, 200);
    QPalette pal = screen.palette();
    pal.setColor(QPalette::Window, Qt::red);
    screen.setPalette(pal);
    screen.setAutoFillBackground(true);
    m_table->setParent(&screen);
    m_table->setGeometry(0, 0, 320, 200);
    QPalette white = m_table->palette();   // what a filled content would paint
    white.setColor(QPalette::Window, Qt::white);
    m_table->setPalette(white);
    load({{{44}}});
    QVERIFY(!m_table->contentView()->autoFillBackground());
    const QImage shot = screen.grab().toImage();
    // The image is in device pixels, so the point is scaled: at a ratio of 2 it is 320, 300.
    QCOMPARE(shot.pixelColor(QPoint(160, 150) * shot.devicePixelRatio()), QColor(Qt::red));
    // Taken out again before screen is destroyed: a child would be deleted with it, while m_table
    // still owns the table.
    m_table->setParent(nullptr);
}

void TestTable::cellDrawsItsPictures()
{
    QTemporaryDir dir;
    // Writes a 40 x 40 picture of one plain colour, so that a single pixel tells which picture was
    // drawn.
    auto save = [&dir](const QString& name, const QColor& c) {
        QImage img(40, 40, QImage::Format_ARGB32);
        img.fill(c);
        return img.save(dir.filePath(name));
    };
    QVERIFY(save(u"cell_bg.png"_s, QColor(200, 0, 0)));
    QVERIFY(save(u"cell_sel.png"_s, QColor(0, 0, 200)));
    // The test never names this file again: the cell looks it up itself for its indicator.
    QVERIFY(save(u"common_icon_arrow.png"_s, QColor(0, 150, 0)));
    UIImage::setSearchPath(dir.path());
    m_model->background = UIImage::imageNamed(u"cell_bg.png"_s).resizableImageWithCapInsets(5, 5, 5, 5);
    m_model->selectedBackground = UIImage::imageNamed(u"cell_sel.png"_s);
    load({{{50}}});
    UITableViewCell* cell = m_table->cellForRowAtIndexPath({0, 0});
    // Letters could cover the points probed below.
    cell->textLabel()->clear();
    cell->setShowsDisclosureIndicator(true);

    auto colourAt = [cell](const QPoint& p) {
        const QImage shot = cell->grab().toImage();
        return shot.pixelColor(p * shot.devicePixelRatio());
    };
    // Stretched over the whole cell, whatever the picture's size.
    QCOMPARE(colourAt({1, 1}), QColor(200, 0, 0));
    QCOMPARE(colourAt({160, 48}), QColor(200, 0, 0));
    // The indicator: 20 x 20 points, 10 from the right edge, centred.
    QWidget* arrow = cell->findChild<QWidget*>(u"disclosureIndicator"_s);
    QVERIFY(arrow);
    // 290 from the left; 15 from the top, as (50 - 20) / 2 centres it in the row. The point 300,
    // 25 probed next is its middle.
    QCOMPARE(arrow->geometry(), QRect(320 - 10 - 20, 15, 20, 20));
    QCOMPARE(colourAt({300, 25}), QColor(0, 150, 0));

    m_table->selectRowAtIndexPath({0, 0});
    QCOMPARE(colourAt({160, 25}), QColor(0, 0, 200));
}

QTEST_MAIN(TestTable)
#include "tst_table.moc"
