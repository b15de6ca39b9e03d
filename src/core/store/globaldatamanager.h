#pragma once

#include "core/tree/node.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

// The keys of the store; no other key is ever written.
inline const QString kGlobalDataManager_SystemTime = QStringLiteral("kGlobalDataManager_SystemTime");
inline const QString kGlobalDataManager_AppConfig = QStringLiteral("kGlobalDataManager_AppConfig");
inline const QString kGlobalDataManager_QryReceiptRecord = QStringLiteral("kGlobalDataManager_QryReceiptRecord");
inline const QString kGlobalDataManager_UserInfo = QStringLiteral("kGlobalDataManager_UserInfo");
inline const QString kGlobalDataManager_QryPayerAccountList = QStringLiteral("kGlobalDataManager_QryPayerAccountList");
inline const QString kGlobalDataManager_Payee_QryPayerAccountList =
    QStringLiteral("kGlobalDataManager_Payee_QryPayerAccountList");
inline const QString kGlobalDataManager_QryBankList = QStringLiteral("kGlobalDataManager_QryBankList");

// The process-wide, in-memory store of values that outlive a screen: the
// server time and configuration of the launch, reused answers (response
// trees as Node, record lists as any QVariant) and the login and binding
// flags. Nothing of it is written to disk.
class GlobalDataManager final
{
public:
    static GlobalDataManager& sharedDataManager();

    // The store proper; callers read and write entries directly. Trees go in
    // as QVariant::fromValue(Node).
    QVariantMap& dataDic() { return m_dataDic; }
    const QVariantMap& dataDic() const { return m_dataDic; }
    // The entry under key as a tree; None when absent or not a tree.
    Node treeForKey(const QString& key) const;

    bool isLoginSuccess() const { return m_isLoginSuccess; }
    void setIsLoginSuccess(bool v) { m_isLoginSuccess = v; }
    bool isBindSuccess() const { return m_isBindSuccess; }
    void setIsBindSuccess(bool v) { m_isBindSuccess = v; }

    // Removes every entry but the server time, the launch configuration and
    // the receipt records; the two flags are left to the caller.
    void clearAllLoginData();

    // Polling interval and overall waiting limit of the waiting screens, in
    // seconds, from the launch configuration (defaults 5 and 120).
    static int getClientEveryTime();
    static int getClientTimeOut();
    // The installation's device identifier (kept in the preferences, not here).
    static QString getDeviceId();

    // The leading decimal number of a text, 0 when there is none.
    static int integerValue(const QString& text);

    // For tests: back to the state of a fresh process.
    void reset();

private:
    GlobalDataManager() = default;
    static int configValue(const QString& path, int fallback);

    QVariantMap m_dataDic;
    bool m_isLoginSuccess = false;
    bool m_isBindSuccess = false;
};
