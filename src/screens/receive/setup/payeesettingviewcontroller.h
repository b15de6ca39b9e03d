#pragma once

#include "screens/receive/setup/payeesettingviewdelegate.h"
#include "widgets/base/zqcallbackcontroller.h"

class PayeeSettingView;

// The receiving side's empty state: the payee has no receiving account yet
// and may open the form that adds one. Titled and closed by the path that
// opened it (receive path: popped; account management: modal flow closed).
class PayeeSettingViewController : public ZQCallBackController, public PayeeSettingViewDelegate
{
    Q_OBJECT
public:
    explicit PayeeSettingViewController(QObject* parent = nullptr);

    PayeeSettingView* payeeSettingView() const { return m_pPayeeSettingView; }

    void PayeeSettingViewAddAccount(PayeeSettingView*) override;
    void backButtonEvents();

protected:
    void viewDidLoad() override;

private:
    PayeeSettingView* m_pPayeeSettingView = nullptr;
};
