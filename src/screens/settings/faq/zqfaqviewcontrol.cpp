/*
 * Fetches the FAQ document, shows its questions and opens answers on request. viewDidLoad
 * registers the screen for share() and sends the request; the reply arrives in
 * callBackWithConnectID, which builds the model and the list view. A tap in that view comes back
 * through share() to showFAQAnswer, which hands the same model to the answer screen.
 */
#include "screens/settings/faq/zqfaqviewcontrol.h"

#include "core/net/netcontroller.h"
#include "core/tracking/dctrack.h"
#include "platform/ui/uinavigationcontroller.h"
#include "screens/common/screencommon.h"
#include "screens/settings/faq/zqfaqanswerviewcontrol.h"
#include "screens/settings/faq/zqfaqmodel.h"
#include "screens/settings/faq/zqfaqview.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {
QPointer<ZQFAQViewControl>& shared()
{
    static QPointer<ZQFAQViewControl> instance;
    return instance;
}
} // namespace

ZQFAQViewControl::ZQFAQViewControl(QObject* parent) : UIViewController(parent)
{
    setObjectName(u"ZQFAQViewControl"_s);
}

ZQFAQViewControl::~ZQFAQViewControl() = default;

ZQFAQViewControl* ZQFAQViewControl::share()
{
    return shared();
}

void ZQFAQViewControl::viewDidLoad()
{
    shared() = this;
    setTitle(u"常见问题"_s);
    ScreenCommon::addBackground(view());
    setLeftBarButtonItem(ScreenCommon::newBackButton(this, [this] { dismissViewControllerAnimated(true); }));
    sendToServer();
    shakeDcTrack(u"常见问题FAQ"_s, ScreenCommon::trackValues(u"常见问题"_s));
}

void ZQFAQViewControl::sendToServer()
{
    NetController::shareNetController().sendRequestWithIDCustomURLString(kFaqConnection, u"TumoFaq"_s, QString(),
                                                                         NetController::Headers(), this, false);
}

void ZQFAQViewControl::callBackWithConnectID(int connectID, const Node& data, int netState)
{
    // The document carries no answer code; only a failed transport stops it.
    if (connectID != kFaqConnection || netState == 1 || netState == 2)
        return;
    // A new model for each reply instead of refilling the old one: an answer screen that is
    // already open shares the old model and keeps its contents.
    auto model = std::make_shared<ZQFAQModel>();
    model->loadData(ZQFAQData::fromTree(data));
    m_model = model;
    // A further reply replaces the list, and the new view starts with no row selected. On the
    // first reply the pointer is null and the delete does nothing.
    delete m_pFAQView;
    m_pFAQView = new ZQFAQView(ScreenCommon::contentFrame(), m_model, view());
    m_pFAQView->setObjectName(u"m_pFAQView"_s);
    m_pFAQView->show();
}

void ZQFAQViewControl::showFAQAnswer()
{
    UINavigationController* nav = navigationController();
    // Being on top of the stack is required so that a second tap, while an answer is already
    // pushed, does not push another.
    if (!nav || !m_model || !m_pFAQView || nav->topViewController() != this)
        return;
    nav->pushViewController(new ZQFAQAnswerViewControl(m_model, m_pFAQView->selectedIndex()), true);
}
