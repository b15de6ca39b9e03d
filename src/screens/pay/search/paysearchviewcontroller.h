#pragma once

#include "core/records/zqaccordconditionaccountdata.h"
#include "screens/common/gravityviewcontroller.h"
#include "screens/pay/search/paysearchviewdelegate.h"

#include <QList>
#include <QPointer>

#include <optional>

class PaySearchView;
class PayShakeViewController;

// The payees matched to the payer's shake, the root of the stack the
// payment entry presents. Picking one checks for the same transfer today,
// then registers the choice with the server and opens the confirmation; a
// new shake here asks for the list again.
class PaySearchViewController : public GravityViewController, public PaySearchViewDelegate
{
    Q_OBJECT
public:
    enum Connection { DuplicateConnection = 1, TransferConnection = 2, PayeeQueryConnection = 3 };
    static constexpr int kDuplicateAlertTag = 200;

    PaySearchViewController(PayShakeViewController* payShakeViewController,
                            const QList<ZQAccordConditionAccountData>& serverDataArray, const QString& moneyString,
                            const QString& payerAccount);

    void gotoPayViewWithIndex(int index) override;
    void backButtonEvents();

    void handleSuccessGravity() override;
    void handleLocationSuccess(const Notification& notification) override;
    void handleLocationFail() override;

    void callBackWithConnectID(int connectID, const Node& data, int netState) override;
    void ZQAlertViewClickedButtonAtIndex(ZQAlertView* alert, int index) override;

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    PayShakeViewController* payShakeViewController() const;
    QString moneyString() const { return m_moneyString; }
    QString payerAccount() const { return m_payerAccount; }
    QString duplicateOrderConfirm() const { return m_pDuplicateOrderConfirm; }
    int currentAccordConditionAccountIndex() const { return m_nCurrentAccordConditionAccountIndex; }
    bool isShakeInSelfView() const { return m_bShakeInSelfView; }
    PaySearchView* paySearchView() const { return m_pPaySearchView; }

protected:
    void viewDidLoad() override;

private:
    // The candidate last picked, as it was when picked.
    const ZQAccordConditionAccountData* currentCandidate() const;
    void requestTransfer();
    void send(int connectID, const QString& interfaceName, const QString& body, const QString& busyText);
    void takeSamplesIfShown();

    QPointer<PayShakeViewController> m_payShakeViewController;
    QList<ZQAccordConditionAccountData> m_initialData;
    QString m_moneyString;
    QString m_payerAccount;
    QString m_pDuplicateOrderConfirm = QStringLiteral("false");
    int m_nCurrentAccordConditionAccountIndex = 0;
    // A shake under the duplicate warning may replace the list before the
    // order goes out: the order is for the payee picked, not for whoever
    // then stands at his row.
    std::optional<ZQAccordConditionAccountData> m_pickedCandidate;
    bool m_bShakeInSelfView = true;
    // A shake on this screen asked for a position that has not come yet.
    bool m_bSearching = false;
    PaySearchView* m_pPaySearchView = nullptr;
};
