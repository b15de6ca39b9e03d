/*
 * Lists the keys parserMap may store for the receiving account; a key not listed here is dropped.
 */
#include "core/records/payeeaccountdata.h"

QStringList PayeeAccountData::fieldNames() const
{
    static const QStringList names{QStringLiteral("accountSeqID"), QStringLiteral("accountOpenBankName"),
                                   QStringLiteral("accountNo"), QStringLiteral("accountName"),
                                   QStringLiteral("recordNum")};
    return names;
}
