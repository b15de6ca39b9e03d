#pragma once

#include "core/records/payeesuperdata.h"

// One bank that can hold a receiving account ("bankList" entry).
class BankListData final : public PayeeSuperData
{
public:
    QStringList fieldNames() const override;

    QString bankCode() const { return field(QStringLiteral("bankCode")); }
    QString bankName() const { return field(QStringLiteral("bankName")); }
};
