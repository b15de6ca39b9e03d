/*
 * Turns a tapped menu row into a modal screen, or for rating into a web address opened outside.
 * The account row has two paths: with a current account known it opens the account manager at
 * once, otherwise it first sends a query, and callBackWithConnectID picks the screen from the
 * answer. The progress display shown for that query lies on the key window's screen and is taken
 * down in the callback.
 */
#include "screens/settings/settingviewcontroller.h"

#include "core/common/deploymentconfig.h"
#include "core/common/localization.h"
#include "core/common/notificationcenter.h"
#include "core/common/urlopener.h"
#include "core/net/netcontroller.h"
#include "core/net/requestbody.h"
#include "core/records/payeedatamanager.h"
#include "core/store/globaldatamanager.h"
#include "core/tracking/dctrack.h"
#include "platform/ui/phonewindow.h"
#include "platform/ui/uinavigationcontroller.h"
#include "screens/receive/manage/accountmanagerviewcontroller.h"
#include "screens/common/screencommon.h"
#include "screens/receive/setup/payeesettingviewcontroller.h"
#include "screens/settings/about/aboutviewcontroller.h"
#include "screens/settings/faq/zqfaqviewcontrol.h"
#include "screens/settings/feedback/feedbackviewcontroller.h"
#include "screens/settings/settingview.h"
#include "screens/settings/share/shareviewcontroller.h"
#include "widgets/zqprogressview.h"

using namespace Qt::StringLiterals;

namespace {
// Null when there is no key window, so callers check before showing or hiding progress on it.
QWidget* keyWindowScreen()
{
    PhoneWindow* window = PhoneWindow::keyWindow();
    return window ? window->screen() : nullptr;
}
} // namespace

SettingViewController::SettingViewController(QObject* parent) : ZQCallBackController(parent)
{
    setObjectName(u"SettingViewController"_s);
}

SettingViewController::~SettingViewController() = default;

void SettingViewController::viewDidLoad()
{
    m_pSettingView = new SettingView(view()->rect(), this, view());
    m_pSettingView->setObjectName(u"m_pSettingView"_s);
    m_pSettingView->show();
    // Lets code elsewhere close whatever this menu has presented, by posting the notification and
    // without knowing this controller.
    NotificationCenter::defaultCenter().addObserver(this, u"Login_Alert_Bank_Account_Success"_s,
                                                    [this](const Notification&) { hidePopView(); });
}

void SettingViewController::presentInNavigation(UIViewController* controller)
{
    // A fresh stack for each screen makes the given controller its only entry.
    // FeedbackViewController depends on this: it opens the city list only while its stack holds
    // exactly one controller.
    presentViewController(new UINavigationController(controller), true);
}

void SettingViewController::hidePopView()
{
    // The notification may come while nothing is presented; then there is nothing to dismiss.
    if (presentedViewController())
        dismissViewControllerAnimated(true);
}

QString SettingViewController::ratingUrl()
{
    // Once the configuration is a map its entry is used as it is, even when missing or empty; the
    // deployment's page serves only when there is no map at all.
    const Node config = GlobalDataManager::sharedDataManager().treeForKey(kGlobalDataManager_AppConfig);
    if (config.isMap())
        return config.stringByKey(u"Application/IOS_appSuggestUrl"_s);
    return DeploymentConfig::current().appStoreReviewUrl;
}

void SettingViewController::gotoViewWithIndex(int row)
{
    switch (row) {
    case ReceiveAccountRow: {
        PayeeDataManager& payee = PayeeDataManager::sharedPayeeDataManager();
        // A known current account spares the request, and the manager opens directly.
        if (payee.hasCurrentAccountSeqID()) {
            payee.setCurPayeeAccountType(1);
            presentInNavigation(new AccountManagerViewController);
            return;
        }
        // No screen opens yet: the answer comes to callBackWithConnectID under this same id, and
        // the choice of screen is made there.
        NetController::shareNetController().sendRequestWithID(kReceiveAccountConnection, u"qryReceiveAccount"_s,
                                                              RequestBody::signedPrefix(SignEncrypt::SignTemplate::DayStamp), this, false);
        if (QWidget* screen = keyWindowScreen())
            ZQProgressView::showInView(screen, ZQLocalizedString(u"网络连接中"_s), ZQProgressView::Loading);
        return;
    }
    case ShareRow:
        presentInNavigation(new ShareViewController);
        return;
    case RatingRow: {
        shakeDcTrack(u"给应用评分"_s, ScreenCommon::trackValues(u"给应用评分"_s));
        // An empty address makes an invalid QUrl, so it fails the test below and nothing opens.
        const QUrl url(ratingUrl());
        // Only a web address leaves the application: a configured "file:" or
        // other scheme could start a local program.
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && (scheme == u"http"_s || scheme == u"https"_s))
            UrlOpener::openURL(url);
        return;
    }
    case FaqRow:
        presentInNavigation(new ZQFAQViewControl);
        return;
    case FeedbackRow:
        presentInNavigation(new FeedbackViewController);
        return;
    case AboutRow:
        presentInNavigation(new AboutViewController);
        return;
    default:
        return;
    }
}

void SettingViewController::callBackWithConnectID(int connectID, const Node& data, int netState)
{
    if (connectID != kReceiveAccountConnection)
        return;
    // Hidden before the result is looked at, so the early returns below for a network failure or
    // an error code cannot leave the progress display standing.
    if (QWidget* screen = keyWindowScreen())
        ZQProgressView::hideForView(screen);
    // A non-zero state ends here without opening a screen; the answer is not parsed.
    if (netState != 0)
        return;
    if (ScreenCommon::errCode(data) != u"000"_s) {
        handleErrorCallBack(data);
        return;
    }
    PayeeDataManager& payee = PayeeDataManager::sharedPayeeDataManager();
    // The answer must be parsed into the shared manager before the record test below, which
    // decides between managing an existing account and setting one up.
    payee.parserPayeeData(data);
    payee.setCurPayeeAccountType(1);
    if (payee.hasCurrentAccountWithRecordNum(u"1"_s))
        presentInNavigation(new AccountManagerViewController);
    else
        presentInNavigation(new PayeeSettingViewController);
}
