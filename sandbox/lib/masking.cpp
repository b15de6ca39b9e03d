/*
 * Shortens account numbers, names and mobile numbers for display by keeping a few outer characters
 * around a fixed run of asterisks, so a long text's length stays hidden.
 */
#include "sandbox/lib/masking.h"

QString Masking::accountNo(const QString& no)
{
    if (no.size() < 4)
        return no;
    return QStringLiteral("***") + no.right(4);
}

QString Masking::name(const QString& name)
{
    if (name.size() <= 1)
        return name;
    if (name.size() == 2)
        return QStringLiteral("*") + name.right(1);
    return name.left(1) + u'*' + name.right(1);
}

QString Masking::mobile(const QString& mobile)
{
    if (mobile.size() < 7)
        return mobile;
    return mobile.left(3) + QStringLiteral("****") + mobile.right(4);
}
