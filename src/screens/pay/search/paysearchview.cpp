/*
 * Presents the payee candidates and serves as data source and delegate of its own table. New data
 * comes in through refreshViewWithData, which stores the list, switches between the list page and
 * the not-found page and reloads the table; row counts, heights and cells are then read from the
 * stored list. A tap leaves as a bare row index, so the receiver has to look it up in the same
 * list, through getServerDataArray.
 */
#include "screens/pay/search/paysearchview.h"

#include "platform/ui/phonescreen.h"
#include "platform/ui/uifont.h"
#include "platform/ui/uiimageview.h"
#include "screens/common/screencommon.h"
#include "screens/pay/search/paysearchtableviewcell.h"
#include "widgets/controlfactory.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace {
constexpr int kTipsHeight = 30;
constexpr int kHeaderHeight = 37;
} // namespace

PaySearchView::PaySearchView(const QRect& frame, PaySearchViewDelegate* delegate, QWidget* parent)
    : QWidget(parent), m_delegate(delegate)
{
    setGeometry(frame);
    ScreenCommon::addBackground(this);

    // The list page and the not-found page both fill the whole view and lie over each other;
    // refreshViewWithData keeps just one of them visible.
    m_pListView = new QWidget(this);
    m_pListView->setObjectName(u"m_pListView"_s);
    m_pListView->setGeometry(rect());
    m_pTipsLabel = newLabelWithText(tipsText(0), QRect(10, 0, width() - 20, kTipsHeight), UIFont::systemFontOfSize(11),
                                    ScreenCommon::darkGrey(), m_pListView);
    m_pTipsLabel->setObjectName(u"tipsLabel"_s);
    m_pTipsLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* tableArea = new QWidget(m_pListView);
    // The table gets what the tips line leaves: it starts at 30 and is 30 shorter than the view.
    tableArea->setGeometry(0, kTipsHeight, width(), height() - kTipsHeight);
    m_pTableView = ScreenCommon::newFormTable(tableArea, this, this);

    m_pNotFoundView = new QWidget(this);
    m_pNotFoundView->setObjectName(u"m_pNotFoundView"_s);
    m_pNotFoundView->setGeometry(rect());
    const UIImage notFound = UIImage::imageNamed(u"pay_icon_notFound.png"_s);
    // Without the picture a size of 100 by 100 still holds its place, so the texts below keep a
    // sensible position: the title then starts at 40 + 100 + 15 = 155.
    const QSize notFoundSize = notFound.isNull() ? QSize(100, 100) : notFound.size();
    newImageViewWithImage(notFound,
                          QRect((width() - notFoundSize.width()) / 2, 40, notFoundSize.width(), notFoundSize.height()),
                          m_pNotFoundView)
        ->setObjectName(u"notFoundImage"_s);
    QLabel* title = newLabelWithText(u"未查找到收款人，请重新摇一摇\n1、2、3，go!"_s,
                                     QRect(0, 40 + notFoundSize.height() + 15, width(), 50),
                                     UIFont::systemFontOfSize(15), ScreenCommon::darkGrey(), m_pNotFoundView);
    title->setObjectName(u"notFoundLabel"_s);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QLabel* hint = newLabelWithText(u"提示:\n1、请确保您已开启定位服务\n2、请对方与您同时摇动设备"_s,
                                    QRect(50, title->geometry().bottom() + 1 + 15, width() - 100, 70),
                                    UIFont::systemFontOfSize(14), ScreenCommon::darkGrey(), m_pNotFoundView);
    hint->setObjectName(u"notFoundHint"_s);
    hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The empty list brings up the not-found page until the owner sends data. This comes last
    // because it uses the widgets of both pages.
    refreshViewWithData({});
}

// Qt deletes child widgets in ~QWidget, when the list and the overrides of this class are already
// gone, so the table cannot be left to it.
PaySearchView::~PaySearchView()
{
    // The table asks this view for rows until it goes; it goes first.
    delete m_pTableView;
    // tableViewReloadData tests this pointer and does nothing once it is null.
    m_pTableView = nullptr;
}

QString PaySearchView::tipsText(int count)
{
    return u"共找到%1位收款人。没有您要的收款人？请重新摇一摇"_s.arg(count);
}

void PaySearchView::refreshTipsViewWithPayeeNumber(int count)
{
    m_pTipsLabel->setText(tipsText(count));
}

void PaySearchView::refreshViewWithData(const QList<ZQAccordConditionAccountData>& data)
{
    // Stored before the reload, since the table's questions are answered from this member.
    m_serverArray = data;
    const bool any = !m_serverArray.isEmpty();
    m_pListView->setVisible(any);
    m_pNotFoundView->setVisible(!any);
    refreshTipsViewWithPayeeNumber(int(m_serverArray.size()));
    tableViewReloadData();
}

void PaySearchView::tableViewReloadData()
{
    if (m_pTableView)
        m_pTableView->reloadData();
}

// A single row counts as the last one, so rowHeight(0, 1) is 50; with three rows, 0 and 1 are 44
// high and 2 is 50.
int PaySearchView::rowHeight(int row, int rows)
{
    return row == rows - 1 ? 50 : 44;
}

// The same test for the last row as in rowHeight, so the bottom picture goes with the taller row;
// the two have to change together.
QString PaySearchView::rowBackgroundName(int row, int rows)
{
    return row == rows - 1 ? u"common_cell_tableViewCell_Bottom.png"_s
                           : u"common_cell_tableViewCell_LeftAndRight.png"_s;
}

int PaySearchView::numberOfRowsInSection(UITableView*, int)
{
    return int(m_serverArray.size());
}

int PaySearchView::heightForRowAtIndexPath(UITableView*, const IndexPath& path)
{
    return rowHeight(path.row, int(m_serverArray.size()));
}

int PaySearchView::heightForHeaderInSection(UITableView*, int)
{
    return kHeaderHeight;
}

// The header is made anew at each call and has no parent, so it passes to the caller.
QWidget* PaySearchView::viewForHeaderInSection(UITableView*, int)
{
    auto* header = new QWidget;
    header->setObjectName(u"tableHeader"_s);
    header->resize(PhoneScreen::kWidth, kHeaderHeight);
    // The header sits in the rows' inset of 5 on each side.
    const QRect band(5, 0, PhoneScreen::kWidth - 10, kHeaderHeight);
    newImageViewWithImage(UIImage::imageNamed(u"common_cell_tableViewHeader.png"_s), band,
                          header);
    const QFont font = UIFont::boldSystemFontOfSize(14);
    const struct { QString text; QRect frame; } columns[] = {
        {u"姓名"_s, PaySearchTableViewCell::nameFrame(kHeaderHeight)},
        {u"开户行"_s, PaySearchTableViewCell::bankFrame(kHeaderHeight)},
        {u"账号"_s, PaySearchTableViewCell::accountFrame(kHeaderHeight)},
    };
    for (const auto& c : columns) {
        // The column frames count from the row's left edge, so they are shifted by the band's 5:
        // the name column starts at 10 in the header.
        QLabel* label = ScreenCommon::newRowLabel(c.text, c.frame.translated(band.x(), 0), font, header);
        label->setAlignment(Qt::AlignCenter);
    }
    return header;
}

UITableViewCell* PaySearchView::cellForRowAtIndexPath(UITableView*, const IndexPath& path)
{
    const int rows = int(m_serverArray.size());
    // QList::at requires a valid index, so a row outside the list gets a plain cell.
    if (path.row < 0 || path.row >= rows)
        return new UITableViewCell;
    auto* cell = new PaySearchTableViewCell(m_serverArray.at(path.row));
    cell->setObjectName(u"payeeCell_%1"_s.arg(path.row));
    cell->setBackgroundImage(ScreenCommon::cellBackgroundNamed(rowBackgroundName(path.row, rows)));
    return cell;
}

void PaySearchView::didSelectRowAtIndexPath(UITableView* table, const IndexPath& path)
{
    // The highlight is cleared before the delegate is told, so the table is not touched after
    // whatever the delegate does.
    table->deselectRowAtIndexPath(path, true);
    if (PaySearchViewDelegate* d = m_delegate.get())
        d->gotoPayViewWithIndex(path.row);
}
