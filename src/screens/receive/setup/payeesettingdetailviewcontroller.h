#pragma once

#include "screens/receive/setup/payeesettingdetailviewdelegate.h"
#include "widgets/base/zqcallbackcontroller.h"

class PayeeSettingDetailView;

// The form that adds or changes the receiving account: loads the bank list
// and, for a logged-in customer, his own accounts (from the global store
// when cached), sends the form, and after success leads on by the path that
// opened it: to the receive shake screen, or out of account management.
class PayeeSettingDetailViewController : public ZQCallBackController, public PayeeSettingDetailViewDelegate
{
    Q_OBJECT
public:
    // Connection identifiers of the requests of this screen.
    enum Connection { BankListConnection = 1, PayerAccountListConnection = 2, SaveConnection = 11 };
    static constexpr int kSuccessAlertTag = 17;

    explicit PayeeSettingDetailViewController(QObject* parent = nullptr);
    ~PayeeSettingDetailViewController() override;

    PayeeSettingDetailView* detailView() const { return m_pDetailView; }

    void getPayeeAccountData();
    void getBankListData();
    void confirmButtonEvents() override;
    void gotoSelectAccountView(int selectAccountIndex) override;
    void handleSelectBankAccount(const QString& index);
    void handleAddBankAccount();

    void callBackWithConnectID(int connectID, const Node& data, int netState) override;
    void ZQAlertViewClickedButtonAtIndex(ZQAlertView* alert, int index) override;

protected:
    void viewDidLoad() override;

private:
    void showBusy();

    PayeeSettingDetailView* m_pDetailView = nullptr;
    int m_nBusyCount = 0;
};
