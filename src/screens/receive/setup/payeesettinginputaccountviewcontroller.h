#pragma once

#include "screens/receive/setup/payeesettinginputaccountviewdelegate.h"
#include "widgets/base/zqcallbackcontroller.h"

#include <QString>

class PayeeSettingInputAccountView;

// The typed-number form, presented in its own navigation stack: registers
// the typed own-bank number as the receiving account and ends the setup by
// the path that opened it.
class PayeeSettingInputAccountViewController : public ZQCallBackController,
                                               public PayeeSettingInputAccountViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kSaveConnection = 11;
    static constexpr int kSuccessAlertTag = 17;

    explicit PayeeSettingInputAccountViewController(QObject* parent = nullptr);

    // The holder's name from the setup form.
    QString name;

    PayeeSettingInputAccountView* inputAccountView() const { return m_pInputAccountView; }

    void confirmButtonEvents() override;
    void cancelButtonEvents();
    void callBackWithConnectID(int connectID, const Node& data, int netState) override;
    void ZQAlertViewClickedButtonAtIndex(ZQAlertView* alert, int index) override;

protected:
    void viewDidLoad() override;

private:
    PayeeSettingInputAccountView* m_pInputAccountView = nullptr;
};
