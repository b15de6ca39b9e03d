#pragma once

#include <QString>
#include <optional>

// Amounts between the wire's decimal yuan texts and integer fen.
class MoneyText final
{
public:
    // "12", "12.", "12.3", "12.34", ".5" → fen; nothing for anything else
    // (signs, more than two decimals, letters, overflow).
    static std::optional<qint64> parseFen(const QString& text);
    // 1234 → "12.34".
    static QString format(qint64 fen);
};
