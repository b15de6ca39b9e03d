#pragma once

#include "core/records/payeesuperdata.h"

#include <QList>
#include <QMetaType>

// One incoming payment request ("payeeStateList" entry); the same records
// make up the receipt records of this run.
class PayeeListData final : public PayeeSuperData
{
public:
    QStringList fieldNames() const override;

    QString payerName() const { return field(QStringLiteral("payerName")); }
    QString orderId() const { return field(QStringLiteral("orderId")); }
    QString tranAmt() const { return field(QStringLiteral("tranAmt")); }
    QString paymentState() const { return field(QStringLiteral("paymentState")); }

    // Local only: the payee tapped accept or refuse on this entry.
    bool isMenuAction = false;
};

Q_DECLARE_METATYPE(PayeeListData)
Q_DECLARE_METATYPE(QList<PayeeListData>)
