/*
 * Thin helpers over QDate and QDateTime that give the records list and the search the same range
 * arithmetic and day text.
 */
#include "screens/records/recordcalendar.h"

using namespace Qt::StringLiterals;

QDate RecordCalendar::shift(const QDate& date, int months, int days)
{
    // QDate takes a missing day as the month's last one.
    return date.addMonths(months).addDays(days);
}

QDateTime RecordCalendar::shift(const QDateTime& instant, int months, int days)
{
    return instant.addMonths(months).addDays(days);
}

// For 31 May and three months: the last day of February, then one day on, 1 March.
QDate RecordCalendar::monthsBackStart(const QDate& end, int months)
{
    return shift(end, -months, 1);
}

QDateTime RecordCalendar::monthsBackStart(const QDateTime& end, int months)
{
    return shift(end, -months, 1);
}

QString RecordCalendar::dayText(const QDate& date)
{
    return date.toString(u"yyyy-MM-dd"_s);
}

QDate RecordCalendar::dayFromText(const QString& text)
{
    return QDate::fromString(text, u"yyyy-MM-dd"_s);
}
