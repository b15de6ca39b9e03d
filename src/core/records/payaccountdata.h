#pragma once

#include "core/records/payeesuperdata.h"

// One of the logged-in customer's own accounts ("accList" entry).
class PayAccountData final : public PayeeSuperData
{
public:
    QStringList fieldNames() const override;

    QString alias() const { return field(QStringLiteral("alias")); }
    QString accountNum() const { return field(QStringLiteral("accountNum")); }
    QString accountName() const { return field(QStringLiteral("accountName")); }

    // "[alias]", or "[未命名]" for an absent, empty or "---" alias.
    QString getAlaisName() const;
};
