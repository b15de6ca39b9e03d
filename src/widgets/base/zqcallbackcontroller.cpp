/*
 * Turns a server answer's error code into an alert, a session notice or nothing. For an expired
 * login the alert carries a tag, and its dismissal comes back to ZQAlertViewClickedButtonAtIndex,
 * which posts the notice; the silent form posts it directly.
 */
#include "widgets/base/zqcallbackcontroller.h"

#include "core/common/notificationcenter.h"
#include "widgets/zqalertview.h"

using namespace Qt::StringLiterals;

namespace {
const QString kSessionNotice = u"NetWork_Pass_Session_Notice"_s;
const QString kSessionExpiredCode = u"400"_s;
} // namespace

ZQCallBackController::ZQCallBackController(QObject* parent) : UIViewController(parent) {}

ZQCallBackController::~ZQCallBackController() = default;

void ZQCallBackController::handleErrorCallBack(const Node& data)
{
    if (!data.isMap())
        return;
    const QString code = data.stringByKey(u"Data/errCode"_s);
    // "000" is the one code that raises no alert.
    if (code == u"000"_s)
        return;
    const QString message = data.stringByKey(u"Data/errMsg"_s);
    const bool expired = code == kSessionExpiredCode;
    // Only the expiry alert gets a delegate, so other alerts do not report back here.
    auto* alert = new ZQAlertView(u"确定"_s, QString(), message, expired ? this : nullptr);
    if (expired)
        alert->setTag(kSessionExpiredAlertTag);
    alert->show();
}

void ZQCallBackController::handleErrorCallBack(const Node& data, bool alertFlag)
{
    if (alertFlag) {
        handleErrorCallBack(data);
        return;
    }
    if (data.isMap() && data.stringByKey(u"Data/errCode"_s) == kSessionExpiredCode)
        NotificationCenter::defaultCenter().postNotification(kSessionNotice);
}

// The index is ignored because the expiry alert has a single button; the tag alone decides.
void ZQCallBackController::ZQAlertViewClickedButtonAtIndex(ZQAlertView* alert, int index)
{
    if (alert && alert->tag() == kSessionExpiredAlertTag)
        NotificationCenter::defaultCenter().postNotification(kSessionNotice);
}
