#pragma once

#include "platform/ui/uibutton.h"
#include "screens/records/list/recordviewdelegate.h"
#include "widgets/base/zqcallbackcontroller.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>

class RecordView;

// The records screen: the customer's payment records from the bank, page
// by page (login required), or this run's receipt records (no login). It
// opens in payment mode when the customer is logged in, else in receipt
// mode; "付款记录" while logged out goes through the login and comes back
// in payment mode. "查询" presents the date search, which hands its range
// back through searchRequest.
class RecordViewController : public ZQCallBackController, public RecordViewDelegate
{
    Q_OBJECT
public:
    // initWithIsLoginFlag: whether the customer is logged in now.
    explicit RecordViewController(bool isLoginFlag, QObject* parent = nullptr);
    ~RecordViewController() override;

    void payRecordButtonEvents() override;
    void receiptRecordButtonEvents() override;
    void reloadEvents() override;
    void loadMoreEvents() override;
    // "查询": the search screen in a stack of its own, presented.
    void searchButtonEvents();
    // The range the search chose: "RecordSearchStartDate" and
    // "RecordSearchEndDate", texts "yyyy-MM-dd"; asks for page 1.
    void searchRequest(const QVariantMap& range);
    // Page pageIndex of the range (connection 1, earlier requests removed),
    // with the loading overlay for page 1 only.
    void requestRecordWithPageIndex(int pageIndex, const QString& start, const QString& end);
    // The default range: the system date, and that date three calendar
    // months back and one day forward; both also stored.
    QString getStartDate();
    QString getEndDate();

    // "AppLoginSuccess" of a login this screen started: back here, then
    // (delayMethod) on in payment mode.
    void loginSuccessNotification();
    void delayMethod();

    void callBackWithConnectID(int connectID, const Node& data, int netState) override;

    RecordView* recordView() const { return m_pRecordView; }
    UIButton* rightButton() const { return m_pRightButton; }
    int currentPageIndex() const { return m_nCurrentPageIndex; }
    // The range of the payment records asked for last.
    QString rangeStart() const { return startDate; }
    QString rangeEnd() const { return endDate; }
    bool isWaitingForLogin() const;

    static constexpr int kConnectID = 1;
    static inline const QString kSearchStartDateKey = QStringLiteral("RecordSearchStartDate");
    static inline const QString kSearchEndDateKey = QStringLiteral("RecordSearchEndDate");

protected:
    void viewDidLoad() override;

private:
    // Payment mode with a fresh default range, asking for page m_nCurrentPageIndex.
    void enterPaymentMode();
    void showReceiptRecords();
    void trackPage(const QString& page);

    bool m_bIsLoginFlag;
    RecordView* m_pRecordView = nullptr;
    QPointer<UIButton> m_pRightButton;
    int m_nCurrentPageIndex = 1;
    QString startDate;
    QString endDate;
};
