#pragma once

#include "core/tree/node.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <memory>

class ZQAccountData;
// Shared, so that the store and every payment screen work on the same
// records: a balance filled in by one screen is seen by the next.
using ZQAccountDataList = QList<std::shared_ptr<ZQAccountData>>;

// One of the logged-in payer's own accounts ("accList" entry of
// "qryPayerAccountList"); the balance comes later from "qryAccBalance".
class ZQAccountData final
{
public:
    QString accountNum() const { return m_accountNum; }
    QString alias() const { return m_alias; }
    QString accountName() const { return m_accountName; }
    QString openAccBank() const { return m_openAccBank; }
    // Empty until known.
    QString balance() const { return m_balance; }

    void setAccountNum(const QString& v) { m_accountNum = v; }
    void setAlias(const QString& v) { m_alias = v; }
    void setAccountName(const QString& v) { m_accountName = v; }
    void setOpenAccBank(const QString& v) { m_openAccBank = v; }
    void setBalance(const QString& v) { m_balance = v; }

    // Sets the field named key; false (and nothing set) for any other key.
    bool setValueForKey(const QString& key, const QString& value);

    // One new record per map, in input order.
    static ZQAccountDataList getAccountInfoObjects(const QList<Node>& maps);

private:
    QString m_accountNum;
    QString m_alias;
    QString m_accountName;
    QString m_openAccBank;
    QString m_balance;
};

Q_DECLARE_METATYPE(ZQAccountDataList)
