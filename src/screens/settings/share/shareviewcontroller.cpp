/*
 * Hosts the share page: on loading, it takes the launch configuration from the global data store
 * and hands it to a ShareView, which does the rest.
 */
#include "screens/settings/share/shareviewcontroller.h"

#include "core/store/globaldatamanager.h"
#include "core/tracking/dctrack.h"
#include "screens/common/screencommon.h"
#include "screens/settings/share/shareview.h"

using namespace Qt::StringLiterals;

ShareViewController::ShareViewController(QObject* parent) : UIViewController(parent)
{
    setObjectName(u"ShareViewController"_s);
}

void ShareViewController::viewDidLoad()
{
    setTitle(u"分享给好友"_s);
    setLeftBarButtonItem(ScreenCommon::newBackButton(this, [this] { backButtonEvents(); }));
    // Read once, as the screen loads; a configuration stored later shows only when the page is
    // opened anew.
    const Node config = GlobalDataManager::sharedDataManager().treeForKey(kGlobalDataManager_AppConfig);
    m_pShareView = new ShareView(ScreenCommon::contentFrame(), config, view());
    m_pShareView->setObjectName(u"m_pShareView"_s);
    m_pShareView->show();
    shakeDcTrack(u"推荐好友页"_s, ScreenCommon::trackValues(u"推荐好友"_s));
}

void ShareViewController::backButtonEvents()
{
    dismissViewControllerAnimated(true);
}
