/*
 * Shows the answer view for one question and keeps a guarded pointer to the screen that loaded
 * last. The constructor just stores the model and the index; viewDidLoad builds the answer view
 * from them.
 */
#include "screens/settings/faq/zqfaqanswerviewcontrol.h"

#include "platform/ui/uinavigationcontroller.h"
#include "screens/common/screencommon.h"
#include "screens/settings/faq/zqfaqanswerview.h"
#include "screens/settings/faq/zqfaqmodel.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {
QPointer<ZQFAQAnswerViewControl>& shared()
{
    static QPointer<ZQFAQAnswerViewControl> instance;
    return instance;
}
} // namespace

ZQFAQAnswerViewControl::ZQFAQAnswerViewControl(std::shared_ptr<const ZQFAQModel> model, int currindex, QObject* parent)
    : UIViewController(parent), m_model(std::move(model)), m_nCurrIndex(currindex)
{
    setObjectName(u"ZQFAQAnswerViewControl"_s);
}

ZQFAQAnswerViewControl::~ZQFAQAnswerViewControl()
{
    // Another answer screen may have loaded since; clearing without this comparison would make
    // share() lose that one.
    if (shared() == this)
        shared() = nullptr;
}

ZQFAQAnswerViewControl* ZQFAQAnswerViewControl::share()
{
    return shared();
}

void ZQFAQAnswerViewControl::viewDidLoad()
{
    shared() = this;
    setTitle(u"常见问题"_s);
    ScreenCommon::addBackground(view());
    setLeftBarButtonItem(ScreenCommon::newBackButton(this, [this] {
        if (UINavigationController* nav = navigationController())
            nav->popViewControllerAnimated(true);
    }));
    m_pAnswerView = new ZQFAQAnswerView(ScreenCommon::contentFrame(), m_model, m_nCurrIndex, view());
    m_pAnswerView->setObjectName(u"m_pAnswerView"_s);
    m_pAnswerView->show();
}
