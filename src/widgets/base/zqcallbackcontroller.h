#pragma once

#include "core/net/connection_parser_delegate.h"
#include "core/tree/node.h"
#include "platform/ui/uiviewcontroller.h"
#include "widgets/zqalertviewdelegate.h"

// The base of the screens that talk to the server: one common treatment of
// a failed answer. The server's "Data/errMsg" is shown in an alert; the code
// "400" (login expired) becomes "NetWork_Pass_Session_Notice" once that
// alert is dismissed, or at once in the silent form. Data that is no tree
// (transport failures, raw bytes) shows nothing.
class ZQCallBackController : public UIViewController, public Connection_Parser_Delegate, public ZQAlertViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kSessionExpiredAlertTag = 74565;   // 0x12345

    explicit ZQCallBackController(QObject* parent = nullptr);
    ~ZQCallBackController() override;

    void handleErrorCallBack(const Node& data);
    // With alertFlag false only the "400" handling, without an alert.
    void handleErrorCallBack(const Node& data, bool alertFlag);

    // A subclass that answers its own alerts here passes the ones it does
    // not know on to this base, so that the expiry alert still logs out.
    void ZQAlertViewClickedButtonAtIndex(ZQAlertView* alert, int index) override;
};
