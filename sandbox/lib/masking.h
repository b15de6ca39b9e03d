#pragma once

#include <QString>

// How the bank shows other people's data where no login protects it.
class Masking final
{
public:
    // "***" and the last four characters; shorter numbers unchanged.
    static QString accountNo(const QString& no);
    // One character: unchanged; two: "*" and the second; more: first, "*", last.
    static QString name(const QString& name);
    // First three, "****", last four.
    static QString mobile(const QString& mobile);
};
