#pragma once

#include <QString>

// A bank that can hold a receiving account; own marks this bank.
struct BankRecord
{
    QString code;
    QString name;
    bool own = false;
};
