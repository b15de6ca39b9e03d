/*
 * Converts between decimal yuan text and whole fen in integer arithmetic, so no amount passes
 * through floating point.
 */
#include "sandbox/lib/moneytext.h"

std::optional<qint64> MoneyText::parseFen(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 16)
        return std::nullopt;
    const qsizetype dot = t.indexOf(u'.');
    const QString whole = dot < 0 ? t : t.left(dot);
    const QString frac = dot < 0 ? QString() : t.mid(dot + 1);
    if (frac.size() > 2 || (whole.isEmpty() && frac.isEmpty()))
        return std::nullopt;
    // A second dot lands in frac and is refused here.
    for (const QChar c : QString(whole + frac))
        if (c < u'0' || c > u'9')
            return std::nullopt;
    qint64 yuan = 0;
    for (const QChar c : whole) {
        yuan = yuan * 10 + (c.unicode() - u'0');
        // Tested after each digit, so neither this loop nor the multiplication by 100 below can
        // overflow.
        if (yuan > 9'000'000'000'000LL)
            return std::nullopt;
    }
    qint64 fen = 0;
    // A lone decimal counts tens of fen: "12.3" gives 30 here and 1230 in all.
    if (!frac.isEmpty())
        fen = (frac.at(0).unicode() - u'0') * 10 + (frac.size() > 1 ? frac.at(1).unicode() - u'0' : 0);
    return yuan * 100 + fen;
}

QString MoneyText::format(qint64 fen)
{
    const bool negative = fen < 0;
    const qint64 a = negative ? -fen : fen;
    return (negative ? QStringLiteral("-") : QString()) + QString::number(a / 100) + u'.'
        + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}
