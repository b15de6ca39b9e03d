/*
 * Keeps one date, m_date, and shows it on three column wheels. A row chosen by the user goes
 * through userChose, which makes a real date of it, clamps it to the bounds, rebuilds the columns
 * and emits dateChanged; the setters clamp and rebuild too but do not emit it. A rebuild refills
 * the rows and selects them from m_date, so it has to follow every change of the date or a bound.
 */
#include "widgets/zqdatewheel.h"

#include "core/store/systemdate.h"
#include "platform/ui/phonescreen.h"
#include "widgets/zqwheelview.h"

using namespace Qt::StringLiterals;

namespace {
// The span of years offered when no bound is set.
constexpr int kUnboundedYears = 100;
} // namespace

ZQDateWheel::ZQDateWheel(QWidget* parent)
    : QWidget(parent),
      m_pYearWheel(new ZQWheelView(this)),
      m_pMonthWheel(new ZQWheelView(this)),
      m_pDayWheel(new ZQWheelView(this)),
      m_date(SystemDate::systemDate().date())
{
    m_pYearWheel->setObjectName(u"dateYearWheel"_s);
    m_pMonthWheel->setObjectName(u"dateMonthWheel"_s);
    m_pDayWheel->setObjectName(u"dateDayWheel"_s);
    resize(PhoneScreen::kWidth, ZQWheelView::kHeight);
    m_pYearWheel->setGeometry(0, 0, 130, ZQWheelView::kHeight);
    m_pMonthWheel->setGeometry(130, 0, 95, ZQWheelView::kHeight);
    m_pDayWheel->setGeometry(225, 0, 95, ZQWheelView::kHeight);
    if (!m_date.isValid())
        m_date = QDate::currentDate();

    // Row 0 is firstYear(), which depends on m_date when no minimum is set; it still matches the
    // rows because each change of m_date ends in rebuild().
    connect(m_pYearWheel, &ZQWheelView::rowSelected, this,
            [this](int row) { userChose(firstYear() + row, m_date.month(), m_date.day()); });
    connect(m_pMonthWheel, &ZQWheelView::rowSelected, this,
            [this](int row) { userChose(m_date.year(), row + 1, m_date.day()); });
    connect(m_pDayWheel, &ZQWheelView::rowSelected, this,
            [this](int row) { userChose(m_date.year(), m_date.month(), row + 1); });
    rebuild(false);
}

// Without bounds the range moves with the date: 2024 offers 1924 to 2124. With only a maximum in
// 2010 and the date in 1990, it starts at 1890.
int ZQDateWheel::firstYear() const
{
    if (m_min.isValid())
        return m_min.year();
    return (m_max.isValid() ? qMin(m_max.year(), m_date.year()) : m_date.year()) - kUnboundedYears;
}

int ZQDateWheel::lastYear() const
{
    if (m_max.isValid())
        return m_max.year();
    return (m_min.isValid() ? qMax(m_min.year(), m_date.year()) : m_date.year()) + kUnboundedYears;
}

QDate ZQDateWheel::clamped(const QDate& date) const
{
    QDate d = date;
    if (m_min.isValid() && d < m_min)
        d = m_min;
    if (m_max.isValid() && d > m_max)
        d = m_max;
    return d;
}

void ZQDateWheel::setDate(const QDate& date)
{
    if (!date.isValid())
        return;
    m_date = clamped(date);
    rebuild(false);
}

void ZQDateWheel::setMinimumDate(const QDate& date)
{
    m_min = date;
    // The bound set last wins: with a maximum of 2020-12-31, a minimum of 2021-05-01 moves the
    // maximum to 2021-05-01 as well.
    if (m_min.isValid() && m_max.isValid() && m_max < m_min)
        m_max = m_min;
    m_date = clamped(m_date);
    rebuild(false);
}

void ZQDateWheel::setMaximumDate(const QDate& date)
{
    m_max = date;
    if (m_min.isValid() && m_max.isValid() && m_min > m_max)
        m_min = m_max;
    m_date = clamped(m_date);
    rebuild(false);
}

void ZQDateWheel::userChose(int year, int month, int day)
{
    const QDate first(year, month, 1);
    if (!first.isValid())
        return;
    // The day is cut to the month's length before the bounds apply, since QDate(2023, 2, 31) would
    // be invalid: 31 January moved to February 2023 gives the 28th.
    m_date = clamped(QDate(year, month, qMin(day, first.daysInMonth())));
    rebuild(true);
    Q_EMIT dateChanged(m_date);
}

void ZQDateWheel::rebuild(bool animated)
{
    QStringList years;
    for (int y = firstYear(); y <= lastYear(); ++y)
        years << u"%1年"_s.arg(y);
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << u"%1月"_s.arg(m);
    QStringList days;
    for (int d = 1; d <= m_date.daysInMonth(); ++d)
        days << u"%1日"_s.arg(d);
    m_pYearWheel->setRows(years);
    m_pMonthWheel->setRows(months);
    m_pDayWheel->setRows(days);

    // Rows outside the bounds are drawn grey; choosing one springs back.
    const bool minYear = m_min.isValid() && m_date.year() == m_min.year();
    const bool maxYear = m_max.isValid() && m_date.year() == m_max.year();
    // The range passed is the one inside the bounds, counted from 0: a minimum in March gives 2 as
    // the first row, but only while the minimum's own year is chosen.
    m_pMonthWheel->setDisabledRows(minYear ? m_min.month() - 1 : 0, maxYear ? m_max.month() - 1 : 11);
    const bool minMonth = minYear && m_date.month() == m_min.month();
    const bool maxMonth = maxYear && m_date.month() == m_max.month();
    m_pDayWheel->setDisabledRows(minMonth ? m_min.day() - 1 : 0, maxMonth ? m_max.day() - 1 : int(days.size()) - 1);

    m_pYearWheel->selectRow(m_date.year() - firstYear(), animated);
    m_pMonthWheel->selectRow(m_date.month() - 1, animated);
    m_pDayWheel->selectRow(m_date.day() - 1, animated);
}
