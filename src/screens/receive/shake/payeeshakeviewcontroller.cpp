/*
 * Carries a receive shake through a chain of callbacks: a position is searched for, then announced
 * to the server with the account, and on success the list of incoming requests is presented. Two
 * flags decide whether a position result is used: m_bShakeInSelfView marks a search begun here,
 * and m_bIsPopShakeView says that the list is already up. The gravity delegate is taken when the
 * screen appears, given up while the announcement is pending, and taken back after the answer
 * unless the list was presented or the screen is gone.
 */
#include "screens/receive/shake/payeeshakeviewcontroller.h"

#include "core/common/localization.h"
#include "core/net/netcontroller.h"
#include "core/net/requestbody.h"
#include "core/records/payeedatamanager.h"
#include "core/tracking/dctrack.h"
#include "platform/ui/uinavigationcontroller.h"
#include "screens/receive/receivecommon.h"
#include "screens/receive/search/payeesearchcontroller.h"
#include "screens/receive/shake/payeeshakeview.h"

#include <QGeoCoordinate>

using namespace Qt::StringLiterals;

PayeeShakeViewController::PayeeShakeViewController(QObject* parent) : GravityViewController(parent)
{
    setObjectName(u"PayeeShakeViewController"_s);
}

void PayeeShakeViewController::viewDidLoad()
{
    setTitle(u"收款"_s);
    setLeftBarButtonItem(ReceiveCommon::newBackButton(this, [this] { backButtonEvents(); }));
    m_bIsPopShakeView = false;
    // The parent view() owns it. The pointer is null until this point, and the shake handlers use
    // it unchecked, so they need a loaded view.
    m_pPayeeShakeView = new PayeeShakeView(ReceiveCommon::contentFrame(), this, view());
    m_pPayeeShakeView->setObjectName(u"m_pPayeeShakeView"_s);
    m_pPayeeShakeView->show();
    if (!PayeeDataManager::sharedPayeeDataManager().hasCurrentAccountSeqID())
        requestQryReceiveAccount();
    shakeDcTrack(u"摇动收款首页"_s, ReceiveCommon::trackValues(u"收款"_s));
}

void PayeeShakeViewController::viewWillAppear(bool animated)
{
    GravityViewController::viewWillAppear(animated);
    // Appearing again ends the time of the presented list: with the flag cleared, the next
    // position result is accepted here.
    m_bIsPopShakeView = false;
    m_pSearchController = nullptr;
    setGravityDelegate(this);
}

void PayeeShakeViewController::viewWillDisappear(bool animated)
{
    GravityViewController::viewWillDisappear(animated);
    setGravityDelegate(nullptr);
}

QString PayeeShakeViewController::qryReceiveAccountBody()
{
    return RequestBody::signedPrefix(SignEncrypt::SignTemplate::ReceiveShake);
}

QString PayeeShakeViewController::announcementBody(const QString& accountSeqID, const QVariant& location)
{
    double longitude = 0;
    double latitude = 0;
    // A variant without a coordinate, or with an invalid one, leaves both values at 0, so the
    // fields are still sent, as "0.000000".
    if (location.canConvert<QGeoCoordinate>()) {
        const auto where = location.value<QGeoCoordinate>();
        if (where.isValid()) {
            longitude = where.longitude();
            latitude = where.latitude();
        }
    }
    RequestBody body(RequestBody::Lead::Ampersand);
    body.append(ReceiveCommon::signedPrefix());
    body.add(u"accountSeqID"_s, accountSeqID);
    // "%f" writes six decimals: 121.4737 goes out as "121.473700".
    body.add(u"longitude"_s, QString::asprintf("%f", longitude));
    body.add(u"latitude"_s, QString::asprintf("%f", latitude));
    return body.toString();
}

void PayeeShakeViewController::requestQryReceiveAccount()
{
    // The busy notice stays until callBackWithConnectID takes it down.
    ReceiveCommon::showBusy(view());
    NetController::shareNetController().sendRequestWithID(QryReceiveAccountConnection, u"qryReceiveAccount"_s,
                                                          qryReceiveAccountBody(), this, true);
}

void PayeeShakeViewController::popSearchView()
{
    auto* search = new PayeeSearchController;
    search->startFlashTimer();
    m_pSearchController = search;
    presentViewController(new UINavigationController(search), true);
    // callBackWithConnectID reads this flag after the call and then leaves the gravity delegate
    // alone; viewWillAppear clears it.
    m_bIsPopShakeView = true;
}

void PayeeShakeViewController::manueStartShake()
{
    // A tap runs the gravity handlers directly, without waiting for a sample, and from there takes
    // the same path as a shake.
    playStartAudio();
    handleGravityAnimation();
    handleSuccessGravity();
}

void PayeeShakeViewController::backButtonEvents()
{
    // The requests name this controller as their receiver, so they are dropped before it is
    // popped.
    NetController::shareNetController().removeAllRequest();
    if (UINavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void PayeeShakeViewController::handleGravityAnimation()
{
    m_pPayeeShakeView->startViewAnima();
}

void PayeeShakeViewController::handleSuccessGravity()
{
    // Set before the base call, so that a position delivered during that call already counts as
    // this screen's.
    m_bShakeInSelfView = true;
    GravityViewController::handleSuccessGravity();
}

void PayeeShakeViewController::handleLocationSuccess(const Notification& notification)
{
    if (m_bIsPopShakeView || !m_bShakeInSelfView)
        return;
    // Cleared at once: one shake sends one announcement, and a further position notification is
    // ignored until the next shake.
    m_bShakeInSelfView = false;
    const std::optional<PayeeAccountData>& current = PayeeDataManager::sharedPayeeDataManager().curPayeeAccountData();
    // With no current account the accountSeqID goes out empty.
    const QString body = announcementBody(current ? current->accountSeqID() : QString(), notification.object);
    // The samples wait while the server answers.
    setGravityDelegate(nullptr);
    ReceiveCommon::showBusy(view());
    NetController::shareNetController().sendRequestWithID(SendReceiveConnection, u"sendReceiveRequest"_s, body, this,
                                                          true);
    GravityViewController::handleLocationSuccess(notification);
}

void PayeeShakeViewController::handleLocationFail()
{
    if (!m_bShakeInSelfView)
        return;
    // The gravity delegate needs no restoring here, since a shake gives it up only after a
    // position has been found.
    m_bShakeInSelfView = false;
    m_pPayeeShakeView->stopViewAnima();
    ReceiveCommon::showMessage(view(), ZQLocalizedString(u"地理位置失败提示"_s));
}

void PayeeShakeViewController::callBackWithConnectID(int connectID, const Node& data, int netState)
{
    ReceiveCommon::hideBusy(view());
    const bool success = ReceiveCommon::isSuccess(netState, data);
    if (connectID == SendReceiveConnection) {
        if (success) {
            playSuccessAudio();
            // Has to come before the delegate check further down, which relies on the flag set in
            // here.
            popSearchView();
            m_pPayeeShakeView->stopViewAnima();
        } else {
            // Only with netState 0 is the answer handed to handleErrorCallBack; in either case the
            // picture and hint come back.
            if (netState == 0)
                handleErrorCallBack(data);
            m_pPayeeShakeView->stopViewAnima();
        }
        // The list presented over this screen takes the samples now.
        if (!m_bIsPopShakeView && isOnScreen())
            setGravityDelegate(this);
        return;
    }
    if (connectID == QryReceiveAccountConnection) {
        if (success)
            PayeeDataManager::sharedPayeeDataManager().parserPayeeData(data);
        else if (netState == 0)
            handleErrorCallBack(data);
    }
}
