#pragma once

#include "core/records/payeelistdata.h"
#include "core/tree/node.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uipullrefreshheaderview.h"
#include "platform/ui/uitableview.h"
#include "screens/records/list/recordviewdelegate.h"
#include "widgets/delegatepointer.h"
#include "widgets/zqactivityindicator.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <variant>

class QLabel;

// The records screen's view: the switch between payment and receipt
// records, the list under its column titles with the "显示更多" row and the
// pull-to-refresh header (payment records only), and the empty-list tip in
// the list's place. It shows what the controller gives it and reports taps.
class RecordView : public QWidget, public UITableViewDataSource, public UITableViewDelegate
{
    Q_OBJECT
public:
    enum Status { PaymentRecords = 0, ReceiptRecords = 1 };
    enum LoadMoreStatus { LoadMoreButton = 0, LoadMoreLoading = 1, LoadMoreNothing = 2 };

    static constexpr int kSwitchHeight = 44;
    static constexpr int kHeaderHeight = 37;
    static constexpr int kLoadMoreHeight = 50;
    // However the reload goes, the header stops turning this long after the pull.
    static constexpr int kReloadGuardMs = 10000;

    RecordView(const QRect& frame, RecordViewDelegate* delegate, QWidget* parent = nullptr);
    ~RecordView() override;

    // The mode and the switch buttons' look. Rows of the other mode are
    // dropped: they are never drawn as rows of this one.
    void refreshButtonStatus(int status);
    int currentStatus() const { return m_nCurrentStatus; }
    // The pull-to-refresh header in payment mode when it is missing; none
    // in receipt mode.
    void initRefreshHeaderView();
    // "无付款记录" (payment) or "无收款记录" (receipt).
    void refreshTipsLabelWithType(int type);
    void isShowTableView(bool show);
    void isShowTipsView(bool show);

    // The rows: a page of payment records, or this run's receipt records.
    void setServerDataArray(const QList<Node>& paymentRecords);
    void setServerDataArray(const QList<PayeeListData>& receiptRecords);
    // A further page after the payment records shown.
    void appendServerDataArray(const QList<Node>& paymentRecords);
    // Records of the current mode.
    int recordCount() const;

    // A "显示更多" row after the records (payment mode).
    void setShowLoadMore(bool show);
    bool showLoadMore() const { return m_bShowLoadMore; }
    void refreshLoadMoreViewStatus(int status);
    int loadMoreCurrentStatus() const { return m_nLoadMoreCurrentStatus; }

    void setTableViewContentOffset(int y);
    // The pull-to-refresh header stops loading.
    void doneLoadingTableViewData();
    bool isReloading() const { return m_bReloading; }
    void tableViewReloadData();

    UIButton* payButton() const { return m_pPayButton; }
    UIButton* receiptButton() const { return m_pReceiptButton; }
    UITableView* tableView() const { return m_pTableView; }
    QWidget* tipsView() const { return m_pTipsView; }
    QLabel* tipsLabel() const { return m_pTipsLabel; }
    UIPullRefreshHeaderView* refreshHeaderView() const { return m_pRefreshHeaderView; }
    UIButton* loadMoreButton() const { return m_pLoadMoreButton; }
    QWidget* loadMoreLoadingView() const { return m_pLoadMoreLoadingView; }

    static QString tipsText(int type);
    // The third column's title: the payee of a payment, the payer of a receipt.
    static QString nameTitle(int status);

    int numberOfRowsInSection(UITableView*, int) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView*, const IndexPath& path) override;
    int heightForRowAtIndexPath(UITableView*, const IndexPath& path) override;
    int heightForHeaderInSection(UITableView*, int) override;
    QWidget* viewForHeaderInSection(UITableView*, int) override;

private:
    using PaymentRows = QList<Node>;
    using ReceiptRows = QList<PayeeListData>;

    void reloadTableViewDataSource();
    bool hasLoadMoreRow() const;
    UITableViewCell* newLoadMoreCell();
    void showLoadMoreStatus();
    UIButton* newSwitchButton(const QString& title, int x, std::function<void()> action);

    DelegatePointer<RecordViewDelegate> m_pRecordViewController;
    UIButton* m_pPayButton = nullptr;
    UIButton* m_pReceiptButton = nullptr;
    QWidget* m_pSwitchView = nullptr;
    UITableView* m_pTableView = nullptr;
    QWidget* m_pTipsView = nullptr;
    QLabel* m_pTipsLabel = nullptr;
    int m_nCurrentStatus = PaymentRecords;
    QPointer<UIPullRefreshHeaderView> m_pRefreshHeaderView;
    bool m_bReloading = false;
    bool m_bShowLoadMore = false;
    int m_nLoadMoreCurrentStatus = LoadMoreNothing;
    // Made with the load-more row, which the table rebuilds on each reload.
    QPointer<UIButton> m_pLoadMoreButton;
    QPointer<QWidget> m_pLoadMoreLoadingView;
    QPointer<ZQActivityIndicator> m_pLoadMoreSpinner;
    std::variant<PaymentRows, ReceiptRows> serverDataArray;
    QTimer m_reloadGuard;
};
