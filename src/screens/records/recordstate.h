#pragma once

#include <QColor>
#include <QString>

// The texts and colours of a record's state: the bank's payment states
// (codes compared as text) and this run's receipt states (read as an
// integer). Anything not in a table is "未知".
class RecordState final
{
public:
    struct Look
    {
        QString text;
        QColor colour;
        bool operator==(const Look&) const = default;
    };

    static Look paymentState(const QString& tranState);
    static Look receiptState(const QString& paymentState);

    static QColor green();   // 56, 142, 70
    static QColor red();     // 194, 27, 1
    static QColor grey();    // 79, 82, 87
};
