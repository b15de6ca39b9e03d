// Automation commands of the settings menu's features: a launch
// configuration put into the store (as the launch checks would), and the
// platform's memory pressure.

#include "core/store/globaldatamanager.h"
#include "core/tree/xmltreebuilder.h"
#include "platform/automation/automationserver.h"
#include "platform/images/imagecachequeue.h"

using namespace Qt::StringLiterals;

namespace {
const bool g_registered = [] {
    AutomationServer::registerCommand(u"storeAppConfig"_s, [](const QJsonObject& request) {
        const ParsedTree parsed = XmlTreeBuilder::parse(request.value(u"xml"_s).toString().toUtf8());
        if (!parsed.ok() || !parsed.tree.isMap())
            return AutomationServer::error(u"\"xml\" must be the launch configuration document"_s);
        GlobalDataManager::sharedDataManager().dataDic().insert(kGlobalDataManager_AppConfig,
                                                                QVariant::fromValue(parsed.tree));
        return AutomationServer::ok();
    });
    AutomationServer::registerCommand(u"memoryWarning"_s, [](const QJsonObject&) {
        ImageCacheQueue::sharedCache().didReceiveMemoryWarning();
        return AutomationServer::ok();
    });
    return true;
}();
} // namespace
