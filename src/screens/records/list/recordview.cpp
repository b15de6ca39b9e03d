/*
 * Shows payment or receipt records in a table under two switch buttons and acts as that table's
 * data source and delegate. serverDataArray holds the rows of one mode at a time, in one of two
 * list types, while m_nCurrentStatus names the mode being shown; when the two disagree,
 * recordCount gives 0 and no row is read from the wrong type. Taps, pull to refresh and load more
 * are passed to the RecordViewDelegate. The setters only store their values, so a caller has to
 * follow them with tableViewReloadData and choose whether the table or the tips are visible.
 */
#include "screens/records/list/recordview.h"

#include "platform/ui/phonescreen.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uifont.h"
#include "platform/ui/uiimageview.h"
#include "platform/ui/uipullrefreshheaderview.h"
#include "screens/common/screencommon.h"
#include "screens/records/list/recordtableviewcell.h"
#include "widgets/controlfactory.h"
#include "widgets/zqactivityindicator.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace {
// The cell keeps its texts within 44 points, so the last row's extra 6 go to its picture alone.
constexpr int kRecordRowHeight = 44;
constexpr int kLastRecordRowHeight = 50;

// Gives null when the variant holds the other mode's list; recordCount and refreshButtonStatus use
// that to tell whose rows are stored.
template <typename Rows>
const Rows* rowsOf(const std::variant<QList<Node>, QList<PayeeListData>>& data)
{
    return std::get_if<Rows>(&data);
}
} // namespace

RecordView::RecordView(const QRect& frame, RecordViewDelegate* delegate, QWidget* parent)
    : QWidget(parent), m_pRecordViewController(delegate)
{
    setGeometry(frame);
    ScreenCommon::addBackground(this);

    m_pSwitchView = new QWidget(this);
    m_pSwitchView->setObjectName(u"m_pSwitchView"_s);
    m_pSwitchView->setGeometry(0, 0, width(), kSwitchHeight);
    // The delegate is looked up at each tap and not captured, so a tap does nothing once there is
    // none.
    m_pPayButton = newSwitchButton(u"付款记录"_s, 0, [this] {
        if (RecordViewDelegate* d = m_pRecordViewController.get())
            d->payRecordButtonEvents();
    });
    m_pPayButton->setObjectName(u"m_pPayButton"_s);
    m_pReceiptButton = newSwitchButton(u"当前收款记录"_s, 160, [this] {
        if (RecordViewDelegate* d = m_pRecordViewController.get())
            d->receiptRecordButtonEvents();
    });
    m_pReceiptButton->setObjectName(u"m_pReceiptButton"_s);

    // Table and tips share this area below the switch bar. Both start hidden, and the caller shows
    // the one that suits the data.
    const QRect listFrame(0, kSwitchHeight, width(), height() - kSwitchHeight);
    m_pTableView = new UITableView(this);
    m_pTableView->setObjectName(u"m_pTableView"_s);
    m_pTableView->setGeometry(listFrame);
    m_pTableView->setDataSource(this);
    m_pTableView->setDelegate(this);
    m_pTableView->hide();

    m_pTipsView = new QWidget(this);
    m_pTipsView->setObjectName(u"m_pTipsView"_s);
    m_pTipsView->setGeometry(listFrame);
    newImageViewWithImage(UIImage::imageNamed(u"receipt_icon_set.png"_s), QRect(130, 40, 60, 60), m_pTipsView)
        ->setObjectName(u"tipsImage"_s);
    m_pTipsLabel = newLabelWithText(tipsText(PaymentRecords), QRect(0, 100, PhoneScreen::kWidth, 70),
                                    UIFont::systemFontOfSize(15), ScreenCommon::darkGrey(), m_pTipsView);
    m_pTipsLabel->setObjectName(u"m_pTipsLabel"_s);
    m_pTipsLabel->setAlignment(Qt::AlignCenter);
    m_pTipsView->hide();

    // Ends a pull to refresh after kReloadGuardMs if doneLoadingTableViewData has not been called
    // by then.
    m_reloadGuard.setSingleShot(true);
    m_reloadGuard.setInterval(kReloadGuardMs);
    connect(&m_reloadGuard, &QTimer::timeout, this, &RecordView::doneLoadingTableViewData);

    // Needs the buttons and the table, so it runs after they are made.
    refreshButtonStatus(PaymentRecords);
}

// Members such as serverDataArray are destroyed before QWidget deletes its children, so a table
// left to the base class could still ask for rows that are gone.
RecordView::~RecordView()
{
    // The table asks this view for rows until it goes; it goes first.
    delete m_pTableView;
    m_pTableView = nullptr;
}

UIButton* RecordView::newSwitchButton(const QString& title, int x, std::function<void()> action)
{
    // The button is 33 high and centred in the bar; at x 0 and 160 the two stand side by side
    // without a gap.
    return newButtonWithImage(UIImage::imageNamed(u"recordSearch_btn_normalStatus.png"_s), UIImage(),
                              QRect(x, (kSwitchHeight - 33) / 2, 160, 33), title, ScreenCommon::darkGrey(),
                              std::nullopt, UIFont::boldSystemFontOfSize(14), this, std::move(action), m_pSwitchView);
}

QString RecordView::tipsText(int type)
{
    return type == ReceiptRecords ? u"无收款记录"_s : u"无付款记录"_s;
}

QString RecordView::nameTitle(int status)
{
    // The column names the other party: the payer for receipts, the payee for payments.
    return status == ReceiptRecords ? u"付款人"_s : u"收款人"_s;
}

void RecordView::refreshButtonStatus(int status)
{
    // Any value other than ReceiptRecords counts as payments, so the status is one of the two from
    // here on.
    m_nCurrentStatus = status == ReceiptRecords ? ReceiptRecords : PaymentRecords;
    const bool payment = m_nCurrentStatus == PaymentRecords;
    const UIImage selected = UIImage::imageNamed(u"recordSearch_btn_selectStatus.png"_s);
    const UIImage normal = UIImage::imageNamed(u"recordSearch_btn_normalStatus.png"_s);
    m_pPayButton->setBackgroundImage(payment ? selected : normal);
    m_pPayButton->setTitleColor(payment ? QColor(Qt::white) : ScreenCommon::darkGrey());
    m_pReceiptButton->setBackgroundImage(payment ? normal : selected);
    m_pReceiptButton->setTitleColor(payment ? ScreenCommon::darkGrey() : QColor(Qt::white));
    // Rows of the other mode go at once: until this mode's rows arrive the
    // list has none to draw.
    const bool kept = payment ? rowsOf<PaymentRows>(serverDataArray) != nullptr
                              : rowsOf<ReceiptRows>(serverDataArray) != nullptr;
    // Choosing the mode that is already stored keeps its rows and its load more state; only a real
    // change empties the list.
    if (!kept) {
        if (payment)
            serverDataArray = PaymentRows();
        else
            serverDataArray = ReceiptRows();
        // The load more state belonged to the rows just dropped, so it is reset before the table
        // asks for its rows again.
        m_bShowLoadMore = false;
        m_nLoadMoreCurrentStatus = LoadMoreNothing;
        isShowTableView(false);
        tableViewReloadData();
    }
}

void RecordView::initRefreshHeaderView()
{
    // The mode decides, so refreshButtonStatus has to come first. Payments get one pull header,
    // however often this is called; receipts have none, and an existing one is removed.
    if (m_nCurrentStatus == PaymentRecords) {
        if (m_pRefreshHeaderView)
            return;
        auto* header = new UIPullRefreshHeaderView(m_pTableView);
        connect(header, &UIPullRefreshHeaderView::refreshTriggered, this, &RecordView::reloadTableViewDataSource);
        m_pRefreshHeaderView = header;
        return;
    }
    if (m_pRefreshHeaderView) {
        // Stops a refresh still under way, since the guard would otherwise fire later for a header
        // that no longer exists.
        m_reloadGuard.stop();
        m_bReloading = false;
        // Deleting the header also clears the guarded pointer, so the next switch to payments
        // builds a new one.
        delete m_pRefreshHeaderView.data();
    }
}

void RecordView::refreshTipsLabelWithType(int type)
{
    m_pTipsLabel->setText(tipsText(type));
}

void RecordView::isShowTableView(bool show)
{
    m_pTableView->setVisible(show);
}

void RecordView::isShowTipsView(bool show)
{
    m_pTipsView->setVisible(show);
}

void RecordView::setServerDataArray(const QList<Node>& paymentRecords)
{
    serverDataArray = paymentRecords;
}

void RecordView::setServerDataArray(const QList<PayeeListData>& receiptRecords)
{
    serverDataArray = receiptRecords;
}

void RecordView::appendServerDataArray(const QList<Node>& paymentRecords)
{
    // Rows are added only to a payment list; if receipts are stored, the new rows replace them.
    if (auto* rows = std::get_if<PaymentRows>(&serverDataArray))
        rows->append(paymentRecords);
    else
        serverDataArray = paymentRecords;
}

int RecordView::recordCount() const
{
    // Row count, row heights and the load more row are all worked out from this number, so a list
    // of the wrong type shows up as an empty table and not as a bad read.
    if (m_nCurrentStatus == PaymentRecords) {
        const PaymentRows* rows = rowsOf<PaymentRows>(serverDataArray);
        return rows ? int(rows->size()) : 0;
    }
    const ReceiptRows* rows = rowsOf<ReceiptRows>(serverDataArray);
    return rows ? int(rows->size()) : 0;
}

void RecordView::setShowLoadMore(bool show)
{
    m_bShowLoadMore = show;
}

void RecordView::refreshLoadMoreViewStatus(int status)
{
    // Clamps the status: a value below LoadMoreButton becomes LoadMoreButton, one above
    // LoadMoreNothing becomes LoadMoreNothing. This needs the two to stay the lowest and highest
    // of the states.
    m_nLoadMoreCurrentStatus = qBound(int(LoadMoreButton), status, int(LoadMoreNothing));
    showLoadMoreStatus();
}

void RecordView::showLoadMoreStatus()
{
    // These widgets live in the load more cell and may not exist at the moment, hence the checks.
    // The status is kept in the member, and newLoadMoreCell applies it to the next cell.
    if (m_pLoadMoreButton)
        m_pLoadMoreButton->setVisible(m_nLoadMoreCurrentStatus == LoadMoreButton);
    if (m_pLoadMoreLoadingView)
        m_pLoadMoreLoadingView->setVisible(m_nLoadMoreCurrentStatus == LoadMoreLoading);
    if (m_pLoadMoreSpinner) {
        if (m_nLoadMoreCurrentStatus == LoadMoreLoading)
            m_pLoadMoreSpinner->startAnimating();
        else
            m_pLoadMoreSpinner->stopAnimating();
    }
}

void RecordView::setTableViewContentOffset(int y)
{
    m_pTableView->setContentOffset(y);
}

void RecordView::reloadTableViewDataSource()
{
    m_bReloading = true;
    // Takes the load more row away first, so that no further page can be asked for while the list
    // is being refreshed.
    m_bShowLoadMore = false;
    tableViewReloadData();
    // Started before the delegate is told: if it finishes at once, doneLoadingTableViewData stops
    // the guard, which would otherwise start only after the refresh had ended.
    m_reloadGuard.start();
    if (RecordViewDelegate* d = m_pRecordViewController.get())
        d->reloadEvents();
}

void RecordView::doneLoadingTableViewData()
{
    // Reached from a caller or from the guard's own timeout. Stopping the timer keeps an early
    // finish from being followed by a second one.
    m_reloadGuard.stop();
    m_bReloading = false;
    if (m_pRefreshHeaderView)
        m_pRefreshHeaderView->finishRefreshing(true);
}

void RecordView::tableViewReloadData()
{
    if (m_pTableView)
        m_pTableView->reloadData();
}

bool RecordView::hasLoadMoreRow() const
{
    // An empty list gets no load more row even when one was asked for, and receipts never have
    // one.
    return m_nCurrentStatus == PaymentRecords && m_bShowLoadMore && recordCount() > 0;
}

int RecordView::numberOfRowsInSection(UITableView*, int)
{
    return recordCount() + (hasLoadMoreRow() ? 1 : 0);
}

int RecordView::heightForRowAtIndexPath(UITableView*, const IndexPath& path)
{
    const int records = recordCount();
    // Records take the indices below the count and the load more row comes right after. With 20
    // payments and load more on there are 21 rows: 0 to 18 are 44 high, 19 is 50, and 20 has
    // kLoadMoreHeight.
    if (path.row >= records)
        return kLoadMoreHeight;
    return path.row == records - 1 ? kLastRecordRowHeight : kRecordRowHeight;
}

int RecordView::heightForHeaderInSection(UITableView*, int)
{
    return kHeaderHeight;
}

QWidget* RecordView::viewForHeaderInSection(UITableView*, int)
{
    auto* header = new QWidget;
    header->setObjectName(u"tableHeader"_s);
    header->resize(PhoneScreen::kWidth, kHeaderHeight);
    newImageViewWithImage(UIImage::imageNamed(u"common_cell_tableViewHeader.png"_s),
                          QRect(5, 0, PhoneScreen::kWidth - 10, kHeaderHeight), header)
        ->setObjectName(u"tableHeaderImage"_s);
    // The date, amount and name frames repeat the numbers of RecordTableViewCell's frame methods,
    // so a moved column has to be changed in both places. The state title has a narrower frame of
    // its own, 260 to 290 within the cell's 250 to 305.
    const struct { QString name; QString text; QRect frame; } columns[] = {
        {u"dateTitle"_s, u"交易日期"_s, QRect(5, 0, 90, kHeaderHeight)},
        {u"moneyTitle"_s, u"金额"_s, QRect(90, 0, 80, kHeaderHeight)},
        {u"nameTitle"_s, nameTitle(m_nCurrentStatus), QRect(170, 0, 80, kHeaderHeight)},
        {u"stateTitle"_s, u"状态"_s, QRect(260, 0, 30, kHeaderHeight)},
    };
    for (const auto& c : columns) {
        QLabel* label = ScreenCommon::newRowLabel(c.text, c.frame, UIFont::systemFontOfSize(13), header);
        label->setObjectName(c.name);
        label->setAlignment(Qt::AlignCenter);
    }
    return header;
}

UITableViewCell* RecordView::cellForRowAtIndexPath(UITableView*, const IndexPath& path)
{
    const int records = recordCount();
    if (path.row >= records)
        return newLoadMoreCell();
    auto* cell = new RecordTableViewCell;
    cell->setObjectName(u"recordCell_%1"_s.arg(path.row));
    // The last record gets the bottom picture even when a load more row follows it.
    cell->setRowImage(path.row == records - 1);
    // The pointers from rowsOf can be used unchecked: a row below the count exists only when the
    // stored list is of the current mode's type.
    if (m_nCurrentStatus == PaymentRecords)
        cell->showPaymentRecord(rowsOf<PaymentRows>(serverDataArray)->at(path.row));
    else
        cell->showReceiptRecord(rowsOf<ReceiptRows>(serverDataArray)->at(path.row));
    return cell;
}

UITableViewCell* RecordView::newLoadMoreCell()
{
    // Each call builds a new cell and points the load more members at its widgets, so
    // showLoadMoreStatus acts on the cell made last.
    auto* cell = new UITableViewCell;
    cell->setObjectName(u"loadMoreCell"_s);
    cell->setSelectionEnabled(false);
    const UIImage buttonImage =
        UIImage::imageNamed(u"common_btn_alertViewBtn.png"_s).resizableImageWithCapInsets(3, 3, 3, 3);
    UIButton* button = newButtonWithImage(buttonImage, UIImage(), QRect(8, 9, 304, 33), u"显示更多"_s,
                                          ScreenCommon::darkGrey(), std::nullopt, UIFont::systemFontOfSize(13), this,
                                          [this] {
                                              if (RecordViewDelegate* d = m_pRecordViewController.get())
                                                  d->loadMoreEvents();
                                          },
                                          cell);
    button->setObjectName(u"m_pLoadMoreButton"_s);
    m_pLoadMoreButton = button;

    auto* loading = new QWidget(cell);
    loading->setObjectName(u"m_pLoadMoreLoadingView"_s);
    loading->setGeometry(0, 0, PhoneScreen::kWidth, kLoadMoreHeight);
    // This view covers the whole row and lies above the button, so it lets mouse events through.
    loading->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* spinner = new ZQActivityIndicator(loading);
    spinner->setObjectName(u"loadMoreSpinner"_s);
    spinner->setColor(ScreenCommon::darkGrey());
    spinner->setGeometry(115, 15, 20, 20);
    m_pLoadMoreSpinner = spinner;
    newLabelWithText(u"正在加载..."_s, QRect(145, 0, 100, kLoadMoreHeight), UIFont::systemFontOfSize(13),
                     ScreenCommon::darkGrey(), loading)
        ->setObjectName(u"loadMoreLabel"_s);
    m_pLoadMoreLoadingView = loading;
    // Brings the new widgets into the stored state; without it the button and the loading view
    // could both be visible.
    showLoadMoreStatus();
    return cell;
}
