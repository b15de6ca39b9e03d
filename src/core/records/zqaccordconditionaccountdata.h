#pragma once

#include "core/tree/node.h"

#include <QList>
#include <QMetaType>
#include <QString>

// One payee the server matched to the payer's shake ("receiveAccountList"
// entry of "qryRcvAccountListForPayment"); reqSeqID addresses the payment to
// him.
class ZQAccordConditionAccountData final
{
public:
    QString reqSeqID() const { return m_reqSeqID; }
    QString accountOpenBankName() const { return m_accountOpenBankName; }
    QString accountNo() const { return m_accountNo; }
    QString accountName() const { return m_accountName; }

    void setReqSeqID(const QString& v) { m_reqSeqID = v; }
    void setAccountOpenBankName(const QString& v) { m_accountOpenBankName = v; }
    void setAccountNo(const QString& v) { m_accountNo = v; }
    void setAccountName(const QString& v) { m_accountName = v; }

    // Sets the field named key; false (and nothing set) for any other key.
    bool setValueForKey(const QString& key, const QString& value);

    // One new record per map, in input order.
    static QList<ZQAccordConditionAccountData> getAccountInfoObjects(const QList<Node>& maps);

    // The entries of "Data/responseBody/receiveAccountList" in order, less
    // every entry whose bank, number and name all equal those of one kept
    // before it (the same payee listed twice).
    static QList<Node> uniquePayeeEntries(const Node& answer);
    // The candidates of an answer: the unique entries as records.
    static QList<ZQAccordConditionAccountData> payeesFromAnswer(const Node& answer);

private:
    QString m_reqSeqID;
    QString m_accountOpenBankName;
    QString m_accountNo;
    QString m_accountName;
};

Q_DECLARE_METATYPE(ZQAccordConditionAccountData)
