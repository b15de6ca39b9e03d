// The automation command that shows the receipt records of this run, so that
// a test driving the phone can check what the payee's side kept.

#include "core/records/payeelistdata.h"
#include "core/store/globaldatamanager.h"
#include "platform/automation/automationserver.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {
const bool g_registered = [] {
    AutomationServer::registerCommand(u"receiptRecords"_s, [](const QJsonObject&) {
        const QVariant stored = GlobalDataManager::sharedDataManager().dataDic().value(kGlobalDataManager_QryReceiptRecord);
        QJsonArray records;
        if (stored.canConvert<QList<PayeeListData>>()) {
            for (const PayeeListData& r : stored.value<QList<PayeeListData>>())
                records.append(QJsonObject{{u"payerName"_s, r.payerName()},
                                           {u"orderId"_s, r.orderId()},
                                           {u"tranAmt"_s, r.tranAmt()},
                                           {u"paymentState"_s, r.paymentState()}});
        }
        return AutomationServer::ok({{u"records"_s, records}});
    });
    return true;
}();
} // namespace
