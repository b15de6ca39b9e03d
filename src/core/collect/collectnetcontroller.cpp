/*
 * Adapts the general request manager to the collection server. It supplies its own interface
 * table, with the address set on the device applied, and its own connection class through
 * newConnection(). The base is inherited privately, so callers reach just the operations this
 * class republishes.
 */
#include "core/collect/collectnetcontroller.h"

#include "core/collect/collectconnection_parser.h"
#include "core/common/deploymentconfig.h"
#include "core/common/profile.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

CollectNetController& CollectNetController::shareNetController()
{
    static CollectNetController instance;
    return instance;
}

// The base receives the function, not a finished table, so the table can be built again when it is
// needed.
CollectNetController::CollectNetController() : NetController(&CollectNetController::collectTable) {}

InterfaceTable CollectNetController::collectTable()
{
    // A copy: the changes below do not reach the deployment's configuration.
    QJsonObject table = DeploymentConfig::current().collectUrls;
    // A collection server named on the device wins over every environment.
    const QString override = Profile::current().preferenceString(u"config_server"_s);
    if (!override.isEmpty()) {
        const QString env = table.value(u"ZQ_ENVIRONMENT"_s).toString();
        // toObject() returns a copy as well, so the changed addresses must be put back into the
        // table. With ZQ_ENVIRONMENT "test", just the "test" entry is replaced and the other
        // environments keep theirs.
        QJsonObject addresses = table.value(u"serverAddress"_s).toObject();
        addresses.insert(env, override);
        table.insert(u"serverAddress"_s, addresses);
    }
    return InterfaceTable(table);
}

// Forwards unchanged; it exists because the private base would otherwise hide the call from
// outside.
void CollectNetController::sendRequestWithID(int connectID, const QString& urlString, const QString& body,
                                             Connection_Parser_Delegate* delegate, bool removePreviousRequest)
{
    NetController::sendRequestWithID(connectID, urlString, body, delegate, removePreviousRequest);
}

void CollectNetController::sendRequestWithIDCustomURLString(int connectID, const QString& customUrlString,
                                                            const QString& body, Connection_Parser_Delegate* delegate,
                                                            bool removePreviousRequest)
{
    NetController::sendRequestWithIDCustomURLString(connectID, customUrlString, body, delegate, removePreviousRequest);
}

// Makes the connection one that reads answers the collection's way. The first "this" is the
// controller it works with, the second its QObject parent, which deletes it at the latest when the
// controller goes. Both conversions to the private base need the access that members and the
// befriended connection class have.
Connection_Parser* CollectNetController::newConnection(int connectID, const QString& urlType, bool isCustom,
                                                       const QString& body, Connection_Parser_Delegate* delegate)
{
    return new CollectConnection_Parser(connectID, urlType, isCustom, body, delegate, this, this);
}
