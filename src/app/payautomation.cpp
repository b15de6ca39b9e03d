// The automation command that sets the waiting limits of the launch
// configuration, so that a test driving the phone can make the waiting
// screens give up in seconds rather than minutes. The values land where the
// launch checks keep the configuration; the rest of it stays as it is.

#include "core/store/globaldatamanager.h"
#include "core/tree/node.h"
#include "platform/automation/automationserver.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
constexpr int kMaxSeconds = 86400;

QJsonObject setLimits(const QJsonObject& request)
{
    GlobalDataManager& store = GlobalDataManager::sharedDataManager();
    Node config = store.treeForKey(kGlobalDataManager_AppConfig);
    if (!config.isMap())
        config = Node::map();
    Node application = config.value(u"Application"_s);
    if (!application.isMap())
        application = Node::map();
    bool any = false;
    for (const QString& key : {u"ClientEveryTime"_s, u"ClientTimeOut"_s}) {
        if (!request.contains(key))
            continue;
        const QJsonValue v = request.value(key);
        const double seconds = v.toDouble(-1);
        if (!v.isDouble() || seconds < 0 || seconds > kMaxSeconds || seconds != std::floor(seconds))
            return AutomationServer::error(u"%1 must be a whole number of seconds from 0 to %2"_s.arg(key).arg(kMaxSeconds));
        application.insert(key, Node::text(QString::number(int(seconds))));
        any = true;
    }
    if (!any)
        return AutomationServer::error(u"give ClientEveryTime and/or ClientTimeOut"_s);
    config.insert(u"Application"_s, application);
    store.dataDic().insert(kGlobalDataManager_AppConfig, QVariant::fromValue(config));
    return AutomationServer::ok({{u"ClientEveryTime"_s, GlobalDataManager::getClientEveryTime()},
                                 {u"ClientTimeOut"_s, GlobalDataManager::getClientTimeOut()}});
}

const bool g_registered = [] {
    AutomationServer::registerCommand(u"waitLimits"_s, &setLimits);
    return true;
}();
} // namespace
