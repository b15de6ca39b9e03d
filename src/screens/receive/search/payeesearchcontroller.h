#pragma once

#include "core/records/payeelistdata.h"
#include "platform/ui/uitableview.h"
#include "screens/common/gravityviewcontroller.h"
#include "screens/receive/search/payeetableviewcelldelegate.h"

#include <QList>
#include <QPointer>
#include <QTimer>

class QLabel;
class UIImageView;
class ZQActivityIndicator;
class ZQShakeAnimatedView;

// The payee's incoming payment requests: polls the server every configured
// interval until the configured timeout, lists the requests by state, sends
// his acceptance or refusal, and keeps every request seen as the receipt
// records of this run in the global store. A new shake here announces the
// payee again and restarts the waiting.
class PayeeSearchController : public GravityViewController,
                              public UITableViewDataSource,
                              public UITableViewDelegate,
                              public PayeeTableViewCellDelegate
{
    Q_OBJECT
public:
    enum Connection { PollConnection = 11, AnswerConnection = 21, AnnounceConnection = 111 };
    enum Status { ListStatus = 0, NotFoundStatus = 1, SearchingStatus = 2 };

    explicit PayeeSearchController(QObject* parent = nullptr);
    ~PayeeSearchController() override;

    // The timeout clock and its poll timer.
    void startFlashTimer();
    void stopTimer();
    void timerFalsh();
    // Polls; the flag removes earlier requests and is always true here.
    void sendPayeeListData(bool removePrevious);
    // A poll answer with errCode "000".
    void flashPayeeListData(const Node& tree);
    void handlePayeeStatusData(const QList<PayeeListData>& list);
    // Index in the current list / in the receipt records, or -1.
    int findSeemOrderId(const QString& orderId) const;
    int findPayeeStatusSeemOrderId(const QString& orderId) const;
    bool findPaymentState() const;
    void counsmTimerData();
    void refreshViewWithStatus(int status);
    void sendPayeeActionRequest(const PayeeListData& request, const QString& status);
    void showShakeViewAnimation();
    void backButtonEvents();

    void clickSureCellButton(PayeeTableViewCell* cell) override;
    void clickRefuseCellButton(PayeeTableViewCell* cell) override;

    void handleGravityAnimation() override;
    void handleSuccessGravity() override;
    void handleLocationSuccess(const Notification& notification) override;
    void handleLocationFail() override;

    void callBackWithConnectID(int connectID, const Node& data, int netState) override;

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The rows' layout, by position and state.
    static int rowHeight(int row, int rows, const QString& paymentState);
    static QString rowBackgroundName(int row, int rows);
    // The receipt records kept in the global store.
    static QList<PayeeListData> storedReceiptRecords();

    const QList<PayeeListData>& payeeArray() const { return m_pPayeeArray; }
    const QList<PayeeListData>& payeeStatusArray() const { return m_payeeStatusArray; }
    int curStaus() const { return m_nCurStaus; }
    int timerCount() const { return m_nTimerCount; }
    bool isAddFlag() const { return m_bIsAddFlag; }
    bool isReShakeFlag() const { return m_bIsReShakeFlag; }
    bool isGravityAction() const { return m_bIsGravityAction; }
    QTimer* flashTimer() const { return m_pFlashTimer.get(); }
    UITableView* tableView() const { return m_pTableView; }

    // UITableViewDataSource / UITableViewDelegate
    int numberOfRowsInSection(UITableView*, int) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView*, const IndexPath& path) override;
    int heightForRowAtIndexPath(UITableView*, const IndexPath& path) override;
    int heightForHeaderInSection(UITableView*, int) override { return 10; }

protected:
    void viewDidLoad() override;

private:
    bool isRequestOutstanding(const QString& interfaceName) const;
    // Accepts ("2") or refuses ("3") the request of a row's cell, once.
    void answerCellRequest(PayeeTableViewCell* cell, const QString& status, const QString& event);
    void buildViews();

    QList<PayeeListData> m_pPayeeArray;
    QList<PayeeListData> m_payeeStatusArray;
    int m_nCurStaus = SearchingStatus;
    std::unique_ptr<QTimer> m_pFlashTimer;
    int m_nTimerCount = 0;
    bool m_bIsAddFlag = false;
    bool m_bIsReShakeFlag = false;
    bool m_bIsGravityAction = false;
    // The position search under way was started by a shake on this screen.
    bool m_bShakeInSelfView = false;

    QWidget* m_pListView = nullptr;
    UITableView* m_pTableView = nullptr;
    QWidget* m_pNotFoundView = nullptr;
    QWidget* m_pSearchingView = nullptr;
    ZQShakeAnimatedView* m_pShakeView = nullptr;
    ZQActivityIndicator* m_pSpinner = nullptr;
};
