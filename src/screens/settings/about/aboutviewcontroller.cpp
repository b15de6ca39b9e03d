#include "screens/settings/about/aboutviewcontroller.h"

#include "screens/receive/receivecommon.h"
#include "screens/settings/about/aboutview.h"

using namespace Qt::StringLiterals;

AboutViewController::AboutViewController(QObject* parent) : UIViewController(parent)
{
    setObjectName(u"AboutViewController"_s);
}

void AboutViewController::viewDidLoad()
{
    setTitle(u"关于"_s);
    setLeftBarButtonItem(ReceiveCommon::newBackButton(this, [this] { backButtonEvents(); }));
    m_pAboutView = new AboutView(ReceiveCommon::contentFrame(), view());
    m_pAboutView->setObjectName(u"m_pAboutView"_s);
    m_pAboutView->show();
}

void AboutViewController::backButtonEvents()
{
    dismissViewControllerAnimated(true);
}
