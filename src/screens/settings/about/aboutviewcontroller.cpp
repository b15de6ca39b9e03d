/*
 * Fills the about screen when its view loads, with a title, a back button that dismisses the
 * screen, and an AboutView over the content frame.
 */
#include "screens/settings/about/aboutviewcontroller.h"

#include "screens/common/screencommon.h"
#include "screens/settings/about/aboutview.h"

using namespace Qt::StringLiterals;

AboutViewController::AboutViewController(QObject* parent) : UIViewController(parent)
{
    setObjectName(u"AboutViewController"_s);
}

void AboutViewController::viewDidLoad()
{
    setTitle(u"关于"_s);
    setLeftBarButtonItem(ScreenCommon::newBackButton(this, [this] { backButtonEvents(); }));
    // Created as a child of view(), which therefore owns and deletes it.
    m_pAboutView = new AboutView(ScreenCommon::contentFrame(), view());
    m_pAboutView->setObjectName(u"m_pAboutView"_s);
    m_pAboutView->show();
}

void AboutViewController::backButtonEvents()
{
    dismissViewControllerAnimated(true);
}
