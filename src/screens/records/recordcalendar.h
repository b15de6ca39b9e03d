#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The calendar arithmetic of the record ranges: Gregorian, months first and
// then days, a day the target month lacks taken as that month's last day.
// Days travel as texts "yyyy-MM-dd".
class RecordCalendar final
{
public:
    static QDate shift(const QDate& date, int months, int days);
    static QDateTime shift(const QDateTime& instant, int months, int days);

    // The first day of a range of the given calendar months that ends on
    // end: that many months back, then one day forward.
    static QDate monthsBackStart(const QDate& end, int months);
    static QDateTime monthsBackStart(const QDateTime& end, int months);

    static QString dayText(const QDate& date);
    // The day of a text "yyyy-MM-dd"; invalid for anything else.
    static QDate dayFromText(const QString& text);

    // The longest range a search may ask for, in calendar months.
    static constexpr int kSearchMonths = 3;
};
