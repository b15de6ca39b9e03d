/*
 * Turns the result view's taps into notifications. The controller is the view's delegate and does
 * not pop or dismiss itself, so leaving the screen is up to the observers of those notifications.
 */
#include "screens/pay/result/payresultviewcontroller.h"

#include "core/common/notificationcenter.h"
#include "core/tracking/dctrack.h"
#include "screens/common/screencommon.h"
#include "screens/pay/paycommon.h"
#include "screens/pay/result/payresultview.h"
#include "screens/pay/search/paysearchviewcontroller.h"

using namespace Qt::StringLiterals;

PayResultViewController::PayResultViewController(PaySearchViewController* paySearchViewController)
    : m_paySearchViewController(paySearchViewController)
{
    setObjectName(u"PayResultViewController"_s);
}

void PayResultViewController::viewDidLoad()
{
    setTitle(u"付款结果"_s);
    setLeftBarButtonItem(ScreenCommon::newBackButton(this, [this] { backButtonEvents(); }));
    m_pPayResultView = new PayResultView(ScreenCommon::contentFrame(), this, view());
    m_pPayResultView->setObjectName(u"m_pPayResultView"_s);
    // Qt keeps a child widget hidden when it is added to a parent already on screen, so it is
    // shown explicitly.
    m_pPayResultView->show();
    shakeDcTrack(u"付款结果页"_s, PayCommon::trackValues());
}

void PayResultViewController::backButtonEvents()
{
    // Back posts the same notification as paying again and does not step to the screen before.
    payAgainButtonEvents();
}

void PayResultViewController::payAgainButtonEvents()
{
    NotificationCenter::defaultCenter().postNotification(PayCommon::kPayAgain);
}

void PayResultViewController::queryRecordButtonEvents()
{
    NotificationCenter::defaultCenter().postNotification(PayCommon::kGoToRecordView);
}
