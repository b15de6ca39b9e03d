/*
 * Lists the keys kept from a payment request; isMenuAction is not among them, so parsing leaves it
 * alone.
 */
#include "core/records/payeelistdata.h"

QStringList PayeeListData::fieldNames() const
{
    static const QStringList names{QStringLiteral("payerName"), QStringLiteral("orderId"),
                                   QStringLiteral("tranAmt"), QStringLiteral("paymentState")};
    return names;
}
