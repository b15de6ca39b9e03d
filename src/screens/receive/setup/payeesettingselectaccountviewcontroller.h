#pragma once

#include "platform/ui/uiviewcontroller.h"
#include "screens/receive/setup/payeesettingselectaccountviewdelegate.h"

#include <QString>

class PayeeSettingSelectAccountView;

// The own-account list opened from the setup form: a choice goes back to
// the form, the last line opens the typed-number form. It sends nothing.
class PayeeSettingSelectAccountViewController : public UIViewController, public PayeeSettingSelectAccountViewDelegate
{
    Q_OBJECT
public:
    explicit PayeeSettingSelectAccountViewController(QObject* parent = nullptr);

    // The holder's name from the setup form, passed on to the typed-number form.
    QString name;
    // The setup form's selectAccountIndex when the list was opened.
    int cardIndex = 0;

    PayeeSettingSelectAccountView* selectAccountView() const { return m_pSelectAccountView; }

    void gotoInputAccountView() override;

protected:
    void viewDidLoad() override;

private:
    PayeeSettingSelectAccountView* m_pSelectAccountView = nullptr;
};
