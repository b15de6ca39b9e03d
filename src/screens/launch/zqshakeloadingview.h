#pragma once

#include "core/net/connection_parser_delegate.h"
#include "core/tree/node.h"
#include "widgets/delegatepointer.h"
#include "widgets/zqalertviewdelegate.h"

#include <QWidget>

class ZQActivityIndicator;
class ZQShakeLoadingViewDelegate;

// The launch checks: the launch picture with a spinner over the whole phone
// screen while the server time and then the launch configuration are
// fetched; maintenance, notices and version prompts come up from the
// configuration. When the checks pass the view removes itself and tells its
// delegate; maintenance and a refused configuration can only end the
// application, a required upgrade keeps the view up.
class ZQShakeLoadingView : public QWidget, public Connection_Parser_Delegate, public ZQAlertViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kSysTimeConnectID = 10;
    static constexpr int kAppConfigConnectID = 21;
    // Alert tags and the notice's code during maintenance.
    static constexpr int kMaintenanceNoticeCode = 21;
    static constexpr int kMaintenanceTag = 272;
    static constexpr int kConfigErrorTag = 273;
    static constexpr int kRequiredUpgradeTag = 784;
    static constexpr int kOfferedUpgradeTag = 785;

    // Covers parent (the phone screen; frame is replaced by its bounds) and
    // starts the checks at once, unless told to only show (the screenshot
    // run has no bank to ask).
    enum class Checks { Start, ShowOnly };
    ZQShakeLoadingView(const QRect& frame, QWidget* parent, Checks checks = Checks::Start);
    ~ZQShakeLoadingView() override;

    void setDelegate(ZQShakeLoadingViewDelegate* delegate);
    const Node& configDic() const { return m_configDic; }
    ZQActivityIndicator* spinner() const { return m_pSpinner; }

    void callBackWithConnectID(int connectID, const Node& data, int netState) override;
    void ZQAlertViewClickedButtonAtIndex(ZQAlertView* alert, int index) override;

    void sentAppConfigRequest();
    void popConfigDataError();
    void popSysMaintenanceMsg();
    // Shows an active notice within its period; a non-empty code makes the
    // notice report its dismissal to this view under that code.
    bool popOutMainHintMsgView(const QString& code);
    void handleHintMag();
    void startAllTimer();
    void stopAllTimer();

    // "true", "TRUE", "YES" or "yes".
    static bool isMaintenanceOn(const QString& value);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void openUpgrade();

    Node m_configDic;
    DelegatePointer<ZQShakeLoadingViewDelegate> m_delegate;
    ZQActivityIndicator* m_pSpinner = nullptr;
    bool m_bFinished = false;
};
