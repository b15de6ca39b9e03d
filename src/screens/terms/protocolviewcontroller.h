#pragma once

#include "core/net/connection_parser_delegate.h"
#include "platform/ui/uiviewcontroller.h"
#include "widgets/delegatepointer.h"
#include "widgets/zqalertviewdelegate.h"

class ProtocolView;
class ProtocolViewControllerDelegate;
class UIButton;

// The terms of use, presented until the customer has accepted them once:
// "同意" remembers the acceptance for good, "退出" (confirmed) ends the
// application. The page is fetched when the launch checks have passed.
class ProtocolViewController : public UIViewController, public Connection_Parser_Delegate, public ZQAlertViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kProtocolConnectID = 0;

    explicit ProtocolViewController(QObject* parent = nullptr);

    void setDelegate(ProtocolViewControllerDelegate* delegate);
    ProtocolView* protocolView();

    // Loads the page named by the launch configuration; without a
    // configuration nothing is sent.
    void requestForProtocol();
    void agreeButtonEvents();
    void exitButtonEvents();

    void callBackWithConnectID(int connectID, const Node& data, int netState) override;
    void ZQAlertViewClickedButtonAtIndex(ZQAlertView* alert, int index) override;

    // The preference that records the acceptance.
    static QString hideProtocolViewKey();

protected:
    void viewDidLoad() override;

private:
    UIButton* navigationButton(const QString& name, const QString& title, void (ProtocolViewController::*action)());

    DelegatePointer<ProtocolViewControllerDelegate> m_delegate;
    ProtocolView* m_pProtocolView = nullptr;
};
