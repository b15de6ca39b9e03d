/*
 * Gives named access to the payee's account fields, which the base class holds as text in its
 * hash. An absent field reads as an empty string, so hasField is needed to tell the two apart.
 */
#pragma once

#include "core/records/payeesuperdata.h"

// The payee's current receiving account ("qryReceiveAccount" answer body).
class PayeeAccountData final : public PayeeSuperData
{
public:
    QStringList fieldNames() const override;

    QString accountSeqID() const { return field(QStringLiteral("accountSeqID")); }
    QString accountOpenBankName() const { return field(QStringLiteral("accountOpenBankName")); }
    QString accountNo() const { return field(QStringLiteral("accountNo")); }
    QString accountName() const { return field(QStringLiteral("accountName")); }
    QString recordNum() const { return field(QStringLiteral("recordNum")); }
};
