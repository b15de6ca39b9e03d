/*
 * Joins a date wheel to the sliding picker base and passes the user's decision to a delegate. The
 * wheel holds the date and its bounds; the picker keeps no copy and reads and writes straight
 * through to it.
 */
#include "widgets/zqdatepicker.h"

#include "widgets/zqdatewheel.h"

#include <QThread>

using namespace Qt::StringLiterals;

ZQDatePicker::ZQDatePicker(QWidget* parent) : ZQPickerBase(parent), m_pDateWheel(new ZQDateWheel(this))
{
    setObjectName(u"datePicker"_s);
    m_pDateWheel->setObjectName(u"dateWheel"_s);
    setWheel(m_pDateWheel);
}

ZQDatePicker* ZQDatePicker::showInView(QWidget* view, ZQDatePickerDelegate* delegate)
{
    auto* picker = new ZQDatePicker(view);
    picker->setDelegate(delegate);
    picker->showInView(view);
    return picker;
}

void ZQDatePicker::setMinimumDate(const QDate& date)
{
    // The date is copied into the lambda, and with the picker as context the call is dropped if
    // the picker is destroyed first. Until it runs, the old bound stays in force.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, date] { m_pDateWheel->setMinimumDate(date); }, Qt::QueuedConnection);
        return;
    }
    m_pDateWheel->setMinimumDate(date);
}

void ZQDatePicker::setMaximumDate(const QDate& date)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, date] { m_pDateWheel->setMaximumDate(date); }, Qt::QueuedConnection);
        return;
    }
    m_pDateWheel->setMaximumDate(date);
}

QString ZQDatePicker::date() const
{
    return m_pDateWheel->date().toString(u"yyyy-MM-dd"_s);
}

QDate ZQDatePicker::dateValue() const
{
    return m_pDateWheel->date();
}

void ZQDatePicker::setDate(const QDate& date)
{
    m_pDateWheel->setDate(date);
}

void ZQDatePicker::confirmed()
{
    // The base has already started the slide out, but the wheel still holds the date for the
    // delegate to read.
    if (ZQDatePickerDelegate* d = m_delegate.get())
        d->ZQDatePickerConfirm(this);
}

void ZQDatePicker::cancelled()
{
    if (ZQDatePickerDelegate* d = m_delegate.get())
        d->ZQDatePickerCancel(this);
}
