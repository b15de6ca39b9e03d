/*
 * Runs the launch as a chain of answers: the constructor requests the server time, that answer
 * triggers the configuration request, and the configuration decides between maintenance, an
 * upgrade prompt and finishing. callBackWithConnectID tells answers apart by connect ID, and the
 * alert callback tells dialogs apart by tag, so a new request or dialog needs its own number
 * there. m_configDic is filled only from an accepted configuration, and the maintenance and notice
 * methods read from it. handleHintMag is the one way out that tells the delegate.
 */
#include "screens/launch/zqshakeloadingview.h"

#include "core/common/deploymentconfig.h"
#include "core/common/textbool.h"
#include "core/common/urlopener.h"
#include "core/net/netcontroller.h"
#include "core/net/requestbody.h"
#include "core/store/globaldatamanager.h"
#include "core/store/systemdate.h"
#include "core/version/controllerversiontool.h"
#include "platform/system/applicationtermination.h"
#include "platform/ui/uiimage.h"
#include "screens/launch/zqhintmessageview.h"
#include "screens/launch/zqshakeloadingviewdelegate.h"
#include "widgets/zqactivityindicator.h"
#include "widgets/zqalertview.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace {
// Used for both ends of the notice period. Text in another form, for instance without seconds,
// parses to an invalid time and the notice is not shown.
const QString kDateFormat = u"yyyy-MM-dd HH:mm:ss"_s;
// Where the launch picture's title ends; below it the picture is plain down
// to its bottom band.
constexpr int kLaunchPictureTitleBottom = 260;

} // namespace

// The parent's bounds are applied before the spinner is placed, because its centre is worked out
// from this view's size.
ZQShakeLoadingView::ZQShakeLoadingView(const QRect&, QWidget* parent, Checks checks) : QWidget(parent)
{
    setObjectName(u"ZQShakeLoadingView"_s);
    if (parent)
        setGeometry(parent->rect());
    m_pSpinner = new ZQActivityIndicator(this);
    m_pSpinner->setObjectName(u"launchSpinner"_s);
    m_pSpinner->setColor(Qt::gray);
    m_pSpinner->move((width() - m_pSpinner->width()) / 2, (height() - m_pSpinner->height()) / 2);
    show();
    raise();
    startAllTimer();
    // The picture and the spinner are already up here; ShowOnly merely skips the request that sets
    // the chain going.
    if (checks == Checks::ShowOnly)
        return;

    const QString body = RequestBody::signedPrefix(SignEncrypt::SignTemplate::SysTime);
    NetController::shareNetController().sendRequestWithID(kSysTimeConnectID, u"qryEbankSysTime"_s, body, this, true);
}

ZQShakeLoadingView::~ZQShakeLoadingView() = default;

// Without a delegate the checks still finish and the view still removes itself; handleHintMag then
// tells nobody.
void ZQShakeLoadingView::setDelegate(ZQShakeLoadingViewDelegate* delegate)
{
    m_delegate = delegate;
}

void ZQShakeLoadingView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // White goes down first, so the screen is covered even when the launch picture cannot be
    // loaded.
    p.fillRect(rect(), Qt::white);
    const UIImage picture = UIImage::imageNamed(u"Default.png"_s);
    if (picture.isNull())
        return;
    // The launch picture is made for the tall screen. On a shorter one, half
    // of the difference comes off its blank top and half off the plain band
    // below the title, so the spinner keeps clear of the title and the
    // bottom band stays whole.
    const int pictureHeight = picture.size().height();
    // For example, a picture 568 high on a view 480 high has 88 to spare: topCut is 44 and upper
    // is 260 - 44 = 216. The upper part shows picture rows 44 to 260. The lower part is 264 high
    // and shows rows 304 to 568, so rows 260 to 304 drop out of the plain area.
    const int spare = pictureHeight - height();
    if (spare <= 0) {
        picture.drawInRect(p, QRectF(rect()));
        return;
    }
    const QPixmap pixels = picture.pixmap();
    // Cutting is reckoned in points but drawPixmap takes its source in pixels. A picture 568
    // points high with 1136 pixel rows gives a scale of 2.
    const qreal scale = pixels.height() / qreal(pictureHeight);
    const int topCut = spare / 2;
    const int upper = kLaunchPictureTitleBottom - topCut;
    const auto source = [scale, &pixels](int y, int h) {
        return QRectF(0, y * scale, pixels.width(), h * scale);
    };
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(QRectF(0, 0, width(), upper), pixels, source(topCut, upper));
    const int lower = height() - upper;
    p.drawPixmap(QRectF(0, upper, width(), lower), pixels, source(pictureHeight - lower, lower));
}

// Called at creation and again on a retry, since popConfigDataError hides the spinner.
void ZQShakeLoadingView::startAllTimer()
{
    m_pSpinner->show();
    m_pSpinner->startAnimating();
}

void ZQShakeLoadingView::stopAllTimer()
{
    m_pSpinner->stopAnimating();
    m_pSpinner->hide();
}

// Handles the two answers of the chain and ignores other connect IDs.
void ZQShakeLoadingView::callBackWithConnectID(int connectID, const Node& data, int netState)
{
    if (connectID == kSysTimeConnectID) {
        const Node sysTime = data.getObjectByKey(u"Data/responseBody/sysTime"_s);
        // The time is stored only if the transport worked, the code is "000" and the value is text
        // that is not empty. In other cases the entry in the shared data is left as it was.
        if (netState == 0 && data.stringByKey(u"Data/errCode"_s) == u"000"_s && sysTime.isText()
            && !sysTime.toText().isEmpty())
            GlobalDataManager::sharedDataManager().dataDic().insert(kGlobalDataManager_SystemTime, sysTime.toText());
        // Without the server's time the launch goes on with the device clock.
        sentAppConfigRequest();
        return;
    }
    if (connectID != kAppConfigConnectID)
        return;

    // A version entry is required as well as a map and a good transport state, so an answer that
    // parses but lacks it leads to the retry dialog. The test comes before anything is stored, so
    // a rejected answer does not replace an earlier configuration.
    if (!data.isMap() || netState != 0 || data.stringByKey(u"Application/IOS_latestVersion"_s).isEmpty()) {
        popConfigDataError();
        return;
    }
    // Kept twice: in the shared data for the rest of the program, and in m_configDic for this
    // view's own dialogs.
    GlobalDataManager::sharedDataManager().dataDic().insert(kGlobalDataManager_AppConfig, QVariant::fromValue(data));
    m_configDic = data;

    stopAllTimer();
    // Maintenance is decided before versions, so no upgrade is offered while it is on. An active
    // notice comes first and leads to the maintenance message when dismissed; without one the
    // message appears at once.
    if (isMaintenanceOn(data.stringByKey(u"Application/SysMaintenance"_s))) {
        if (!popOutMainHintMsgView(QString::number(kMaintenanceNoticeCode)))
            popSysMaintenanceMsg();
        return;
    }

    ControllerVersionTool& versions = ControllerVersionTool::shareVersionTool();
    const int state = versions.versionStateWith(data);
    if (state == ControllerVersionTool::UpgradeOffered) {
        // The order of the button titles fixes the indexes the click handler tests: 0 is "不再提示", 1
        // is "下次再说" and 2 is "立即升级".
        auto* alert = new ZQAlertView(u"不再提示"_s, u"下次再说"_s, u"立即升级"_s, u"升级提示"_s, versions.getHintMsg(), this);
        alert->setTag(kOfferedUpgradeTag);
        alert->show();
    } else if (state == ControllerVersionTool::UpgradeRequired) {
        // One button only, and its handler does not call handleHintMag, so the launch does not go
        // on from here.
        auto* alert = new ZQAlertView(u"立即升级"_s, QString(), u"升级提示"_s, versions.getHintMsg(), this);
        alert->setTag(kRequiredUpgradeTag);
        alert->show();
    } else {
        handleHintMag();
    }
}

bool ZQShakeLoadingView::isMaintenanceOn(const QString& value)
{
    // Compares exact spellings: "True", "1" and an empty value count as off.
    return value == u"true"_s || value == u"TRUE"_s || value == u"YES"_s || value == u"yes"_s;
}

// Sent after the time answer, whether that succeeded or not, and again from the retry button.
void ZQShakeLoadingView::sentAppConfigRequest()
{
    NetController::shareNetController().sendRequestWithIDCustomURLString(kAppConfigConnectID, u"app_config"_s,
                                                                         RequestBody(RequestBody::Lead::Ampersand).add(u"channelType"_s, u"8"_s).toString(),
                                                                         this, true);
}

void ZQShakeLoadingView::popConfigDataError()
{
    // Index 0 is "退出" and index 1 "重试"; the click handler relies on this order.
    auto* alert = new ZQAlertView(u"退出"_s, u"重试"_s, u"网络链接超时，请检查您的网络设置或重试。"_s, this);
    alert->setTag(kConfigErrorTag);
    alert->show();
    stopAllTimer();
}

void ZQShakeLoadingView::popSysMaintenanceMsg()
{
    QString message = m_configDic.stringByKey(u"Application/SysMaintenanceMsg"_s);
    // The configuration may leave the message out, so a built-in text stands by. Confirming either
    // one ends the application through kMaintenanceTag.
    if (message.isEmpty())
        message = u"尊敬的客户: \n       我行目前正在对创新网银进行系统维护,期间将暂停使用。不便之处,敬请谅解!"_s;
    auto* alert = new ZQAlertView(u"确定"_s, QString(), message, this);
    alert->setTag(kMaintenanceTag);
    alert->show();
}

// Returns true only when a notice was created, which is how the maintenance path knows whether to
// show its own message instead.
bool ZQShakeLoadingView::popOutMainHintMsgView(const QString& code)
{
    if (!textBoolValue(m_configDic.stringByKey(u"Application/NoticeViewer/isActive"_s)))
        return false;
    const QDateTime start =
        QDateTime::fromString(m_configDic.stringByKey(u"Application/NoticeViewer/startTime"_s), kDateFormat);
    const QDateTime end = QDateTime::fromString(m_configDic.stringByKey(u"Application/NoticeViewer/endTime"_s), kDateFormat);
    // A period that cannot be read is no period the notice is in.
    if (!start.isValid() || !end.isValid())
        return false;
    const QDateTime now = SystemDate::systemDate();
    // Both ends belong to the period: a time equal to start or end still shows the notice.
    if (now < start || now > end)
        return false;
    // An empty code comes from handleHintMag, where this view is about to be deleted, so the
    // notice must not report back to it. Its tag is then 0, as an empty string converts to 0; the
    // maintenance code "21" becomes tag 21.
    ZQAlertViewDelegate* reportTo = code.isEmpty() ? nullptr : this;
    auto* notice = new ZQHintMessageView(u"确定"_s, ZQHintMessageView::handlePopHintMegData(m_configDic), reportTo);
    notice->setTag(code.toInt());
    return true;
}

void ZQShakeLoadingView::handleHintMag()
{
    if (m_bFinished)
        return;
    // Set before anything else happens, so a second call cannot show another notice or tell the
    // delegate twice.
    m_bFinished = true;
    popOutMainHintMsgView(QString());
    hide();
    // Deletion waits for the event loop, so the pointer passed to the delegate below is still
    // valid during that call.
    deleteLater();
    if (ZQShakeLoadingViewDelegate* d = m_delegate.get())
        d->ZQShakeLoadingViewFinish(this);
}

// The version tool is tried first. The store address from the deployment settings is opened only
// if the tool returns false, and an empty or invalid address opens nothing.
void ZQShakeLoadingView::openUpgrade()
{
    if (ControllerVersionTool::shareVersionTool().upDataVersion())
        return;
    const QUrl store(DeploymentConfig::current().appStoreUrl);
    if (store.isValid() && !store.isEmpty())
        UrlOpener::openURL(store);
}

void ZQShakeLoadingView::ZQAlertViewClickedButtonAtIndex(ZQAlertView* alert, int index)
{
    switch (alert->tag()) {
    // First of two steps: dismissing the notice brings up the maintenance message, whose own
    // button then ends the application.
    case kMaintenanceNoticeCode:
        popSysMaintenanceMsg();
        break;
    case kMaintenanceTag:
        ApplicationTermination::terminate(0);
        break;
    case kConfigErrorTag:
        // A retry repeats only the configuration request; the server time is not asked for again.
        if (index == 1) {
            startAllTimer();
            sentAppConfigRequest();
        } else if (index == 0) {
            ApplicationTermination::terminate(0);
        }
        break;
    case kRequiredUpgradeTag:
        openUpgrade();
        break;
    case kOfferedUpgradeTag:
        if (index == 2) {
            openUpgrade();
        } else if (index == 1) {
            // Both "later" and "don't remind" let the launch continue. They differ only in the
            // hint flag, true here and false for index 0.
            ControllerVersionTool::setPopHintFlag(true);
            handleHintMag();
        } else if (index == 0) {
            ControllerVersionTool::setPopHintFlag(false);
            handleHintMag();
        }
        break;
    default:
        break;
    }
}
