#pragma once

#include <QDate>
#include <QWidget>

class ZQWheelView;

// A date wheel (dates only): year, month and day columns. A choice outside
// the bounds springs back to the nearest bound; a day past the end of the
// chosen month becomes its last day.
class ZQDateWheel : public QWidget
{
    Q_OBJECT
public:
    explicit ZQDateWheel(QWidget* parent = nullptr);

    QDate date() const { return m_date; }
    void setDate(const QDate& date);
    // An invalid date removes the bound.
    void setMinimumDate(const QDate& date);
    void setMaximumDate(const QDate& date);
    QDate minimumDate() const { return m_min; }
    QDate maximumDate() const { return m_max; }

    ZQWheelView* yearWheel() const { return m_pYearWheel; }
    ZQWheelView* monthWheel() const { return m_pMonthWheel; }
    ZQWheelView* dayWheel() const { return m_pDayWheel; }

Q_SIGNALS:
    // The user's choice, after clamping.
    void dateChanged(const QDate& date);

private:
    QDate clamped(const QDate& date) const;
    int firstYear() const;
    int lastYear() const;
    void rebuild(bool animated);
    void userChose(int year, int month, int day);

    ZQWheelView* m_pYearWheel;
    ZQWheelView* m_pMonthWheel;
    ZQWheelView* m_pDayWheel;
    QDate m_date;
    QDate m_min;
    QDate m_max;
};
