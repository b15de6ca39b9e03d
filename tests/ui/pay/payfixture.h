#pragma once

// A phone window with a navigation stack and a local server that plays the
// bank for the paying interfaces, with a customer logged in; every test
// starts from a fresh process state.

#include "ui/receive/receivefixture.h"

#include "core/records/zqaccountdata.h"
#include "core/tracking/analytics.h"
#include "core/tracking/dcencode.h"
#include "screens/pay/detail/paydetailview.h"

class PayFixture : public ReceiveFixture
{
public:
    static inline const QStringList kPayInterfaces = {
        QStringLiteral("qryPayerAccountList"),         QStringLiteral("qryAccBalance"),
        QStringLiteral("qryRcvAccountListForPayment"), QStringLiteral("getDuplicatedOrderAjax"),
        QStringLiteral("allBankTransfer"),             QStringLiteral("qryReceiveConfrimResult"),
        QStringLiteral("allBankTransferConfirm"),
    };

    // Any 1024-bit number with its top bit set serves for the PIN block.
    static inline const QString kModulus = QStringLiteral("C") + QString(254, QLatin1Char('5')) + QStringLiteral("B");

    static inline const QByteArray kAccounts =
        "<accList>"
        "<Element><accountNum>6222020000000001</accountNum><alias>工资卡</alias><accountName>张三</accountName>"
        "<openAccBank>Norvane银行</openAccBank></Element>"
        "<Element><accountNum>6222020000000002</accountNum><alias>---</alias><accountName>张三</accountName>"
        "<openAccBank>Norvane银行</openAccBank></Element>"
        "</accList>";

    bool setUp()
    {
        if (!ReceiveFixture::setUp(kPayInterfaces))
            return false;
        DeploymentConfig config = DeploymentConfig::current();
        config.rsaModulus = kModulus;
        DeploymentConfig::setCurrent(config);
        GlobalDataManager::sharedDataManager().setIsLoginSuccess(true);
        PayDetailView::setManualTicksForTesting(false);
        Analytics::sharedTracker().reset();
        Analytics::setRecording(true);
        return true;
    }

    void tearDown()
    {
        ReceiveFixture::tearDown();
        PayDetailView::setManualTicksForTesting(false);
        Analytics::setRecording(false);
    }

    // The payer's accounts as the store keeps them after an earlier visit;
    // balances in order, "" for one not known yet.
    static ZQAccountDataList storeAccounts(const QStringList& balances)
    {
        ZQAccountDataList accounts =
            ZQAccountData::getAccountInfoObjects(answer(kAccounts).getArrayByString(QStringLiteral("Data/responseBody/accList")));
        for (int i = 0; i < accounts.size() && i < balances.size(); ++i)
            accounts.at(i)->setBalance(balances.at(i));
        GlobalDataManager::sharedDataManager().dataDic().insert(kGlobalDataManager_QryPayerAccountList,
                                                                QVariant::fromValue(accounts));
        return accounts;
    }

    // The waiting limits of the launch configuration.
    static void setLimits(int everyTime, int timeOut)
    {
        const QByteArray xml = "<Application><ClientEveryTime>" + QByteArray::number(everyTime)
                               + "</ClientEveryTime><ClientTimeOut>" + QByteArray::number(timeOut)
                               + "</ClientTimeOut></Application>";
        GlobalDataManager::sharedDataManager().dataDic().insert(kGlobalDataManager_AppConfig,
                                                                QVariant::fromValue(XmlTreeBuilder::parse(xml).tree));
    }

    // The names of the events tracked so far, in order.
    static QStringList trackedEvents()
    {
        QStringList names;
        for (const AnalyticsEvent& e : Analytics::recorded())
            names << e.path();
        return names;
    }
    static bool tracked(const QString& name) { return trackedEvents().contains(dcEncode_UTF8(name)); }
};
