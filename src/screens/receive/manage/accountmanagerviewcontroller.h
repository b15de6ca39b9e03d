#pragma once

#include "screens/receive/manage/accountmanagerviewdelegate.h"
#include "widgets/base/zqcallbackcontroller.h"

class AccountManagerView;

// Management of the registered receiving account, presented modally from
// the settings menu: shows the current record and deletes it (after a
// confirmation) or opens the setup form to change it.
class AccountManagerViewController : public ZQCallBackController, public AccountManagerViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kDeleteConnection = 11;
    static constexpr int kConfirmAlertTag = 17;
    static constexpr int kSuccessAlertTag = 18;

    explicit AccountManagerViewController(QObject* parent = nullptr);

    AccountManagerView* accountManagerView() const { return m_pAccountManagerView; }

    void deleteButtonEvents(UIButton*) override;
    void modifyButtonEvents(UIButton*) override;
    // The body of the delete request.
    static QString deleteBody();

    void callBackWithConnectID(int connectID, const Node& data, int netState) override;
    void ZQAlertViewClickedButtonAtIndex(ZQAlertView* alert, int index) override;

protected:
    void viewDidLoad() override;

private:
    AccountManagerView* m_pAccountManagerView = nullptr;
};
