/*
 * Lists the keys kept from an account entry and builds its bracketed label.
 */
#include "core/records/payaccountdata.h"

QStringList PayAccountData::fieldNames() const
{
    static const QStringList names{QStringLiteral("alias"), QStringLiteral("accountNum"),
                                   QStringLiteral("accountName")};
    return names;
}

QString PayAccountData::getAlaisName() const
{
    // An absent alias reads as empty text, so one test covers both; the alias "abc" gives "[abc]".
    const QString a = alias();
    if (a.isEmpty() || a == QStringLiteral("---"))
        return QStringLiteral("[未命名]");
    return QStringLiteral("[%1]").arg(a);
}
