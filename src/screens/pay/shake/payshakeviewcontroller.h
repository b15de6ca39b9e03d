#pragma once

#include "core/records/zqaccordconditionaccountdata.h"
#include "core/records/zqaccountdata.h"
#include "screens/common/gravityviewcontroller.h"
#include "screens/pay/shake/payshakeviewdelegate.h"
#include "widgets/zqpickerviewdelegate.h"

#include <QPointer>

class PaySearchViewController;
class PayShakeView;
class ZQPickerView;

// The first screen of a payment: the payer's account and balance, the
// amount, and a shake that (once the amount passes its checks) finds the
// payees who shook nearby; their list is presented over this screen in a
// navigation stack of its own. "kPayAgain" takes that stack away again and
// leaves account, amount and balance as they were.
class PayShakeViewController : public GravityViewController, public PayShakeViewDelegate, public ZQPickerViewDelegate
{
    Q_OBJECT
public:
    enum Connection { AccountListConnection = 1, BalanceConnection = 2, PayeeQueryConnection = 3 };

    explicit PayShakeViewController(UIViewController* homeViewController = nullptr);
    UIViewController* homeViewController() const { return m_homeViewController; }
    ~PayShakeViewController() override;

    // The message the end of a shake stops with, or "" when the payment may
    // go on: no account, no amount, an amount of 0 or above the balance
    // (amounts and balance read as single-precision numbers, no balance as 0).
    static QString shakeCheckMessage(bool hasAccount, const QString& amount, const QString& balance);

    void payerAccountButtonEvents() override;
    void shakeButtonEvents() override { handleSuccessGravity(); }
    void backButtonEvents();
    void payAgainNotification();
    // The view back to its normal state, a moment after the payees showed.
    void delayRefresh();

    void handleSuccessGravity() override;
    void handleLocationSuccess(const Notification& notification) override;
    void handleLocationFail() override;

    void callBackWithConnectID(int connectID, const Node& data, int netState) override;
    void ZQPickerViewConfirm(ZQPickerView* picker) override;

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    const ZQAccountDataList& accountArray() const { return m_accountArray; }
    int currentAccountIndex() const { return m_nCurrentAccountIndex; }
    QString currentAccountString() const { return m_currentAccountString; }
    bool isShakeInSelfView() const { return m_bShakeInSelfView; }
    PayShakeView* payShakeView() const { return m_pPayShakeView; }
    PaySearchViewController* paySearchViewController() const;
    ZQPickerView* accountPicker() const;

protected:
    void viewDidLoad() override;

private:
    void requestAccountList();
    void requestBalance();
    // Makes the account at index current and shows it; asks for its balance
    // when its record holds none.
    void selectAccount(int index);
    void showPayees(const Node& data);
    // Takes the samples back unless another screen is over this one.
    void takeSamplesIfShown();

    QPointer<UIViewController> m_homeViewController;
    ZQAccountDataList m_accountArray;
    int m_nCurrentAccountIndex = 0;
    QString m_currentAccountString;
    // What the checks passed at the end of the shake: the search goes on
    // with these even if the field or the account changes meanwhile.
    QString m_checkedAmount;
    QString m_checkedAccount;
    bool m_bShakeInSelfView = false;
    PayShakeView* m_pPayShakeView = nullptr;
    QPointer<PaySearchViewController> m_pPaySearchViewController;
    QPointer<ZQPickerView> m_pAccountPicker;
};
