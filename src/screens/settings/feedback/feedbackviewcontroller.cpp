/*
 * Runs the modal feedback screen and the one request it makes. The form calls back here as its
 * delegate: for a city, a province list is pushed with the form as receiver, and for a checked
 * body, a busy indicator goes up and the request is sent with this object as receiver. The answer
 * arrives in callBackWithConnectID, which takes the indicator down and shows one of two alerts.
 */
#include "screens/settings/feedback/feedbackviewcontroller.h"

#include "core/common/localization.h"
#include "core/net/netcontroller.h"
#include "core/tracking/dctrack.h"
#include "platform/ui/uinavigationcontroller.h"
#include "screens/common/screencommon.h"
#include "screens/settings/citypicker/provselectionviewcontroller.h"
#include "screens/settings/feedback/feedbackview.h"
#include "widgets/zqalertview.h"

using namespace Qt::StringLiterals;

FeedbackViewController::FeedbackViewController(QObject* parent) : UIViewController(parent)
{
    setObjectName(u"FeedbackViewController"_s);
}

void FeedbackViewController::viewDidLoad()
{
    setTitle(u"意见反馈"_s);
    setLeftBarButtonItem(ScreenCommon::newBackButton(this, [this] { dismissViewControllerAnimated(true); }));
    m_pFeedbackView = new FeedbackView(ScreenCommon::contentFrame(), this, view());
    m_pFeedbackView->setObjectName(u"m_pFeedbackView"_s);
    m_pFeedbackView->show();
    shakeDcTrack(u"客户反馈"_s, ScreenCommon::trackValues(u"客户反馈"_s));
}

void FeedbackViewController::feedbackViewChooseCity(FeedbackView* form)
{
    UINavigationController* nav = navigationController();
    // Only from the form itself: a second tap while the picker is pushed does nothing.
    if (!nav || nav->viewControllers().size() != 1 || nav->isAnimating())
        return;
    // The form itself is the delegate, so the chosen place goes to its selectedProv without
    // passing through this controller.
    auto* provinces = new ProvSelectionViewController;
    provinces->setDelegate(form);
    nav->pushViewController(provinces, true);
}

void FeedbackViewController::sendToServer(const QString& body)
{
    // callBackWithConnectID hides the indicator on this same view, so the two calls must keep
    // naming the same widget.
    ScreenCommon::showBusy(view(), ZQLocalizedString(u"网络连接中"_s));
    NetController::shareNetController().sendRequestWithIDCustomURLString(kContactConnection, u"contactUs"_s, body, this,
                                                                         false);
}

bool FeedbackViewController::isSuccessAnswer(const QString& text)
{
    return !text.isEmpty() && text.contains(u"成功"_s);
}

void FeedbackViewController::callBackWithConnectID(int connectID, const Node& data, int netState)
{
    if (connectID != kContactConnection)
        return;
    ScreenCommon::hideBusy(view());
    // The text alone decides the outcome: an empty answer counts as a failure and ends in the
    // alert asking to submit again.
    const QString text = QString::fromUtf8(data.toBytes());
    if (isSuccessAnswer(text)) {
        (new ZQAlertView(u"确定"_s, QString(),
                         u"您的问题已经成功提交，我们将会尽快给您答复，谢谢您对Norvane网站的关心和支持！"_s))
            ->show();
        // Entries are cleared on success only; after a failure they stay, so the user can send
        // them again.
        if (m_pFeedbackView)
            m_pFeedbackView->clearAllContent();
        return;
    }
    (new ZQAlertView(u"确定"_s, QString(), u"您的问题提交失败，请重新提交！"_s))->show();
}
