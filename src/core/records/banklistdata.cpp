/*
 * Names the two keys a bank entry is filled from.
 */
#include "core/records/banklistdata.h"

QStringList BankListData::fieldNames() const
{
    static const QStringList names{QStringLiteral("bankCode"), QStringLiteral("bankName")};
    return names;
}
