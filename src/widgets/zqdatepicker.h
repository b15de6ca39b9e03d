#pragma once

#include "widgets/delegatepointer.h"
#include "widgets/zqdatepickerdelegate.h"
#include "widgets/zqpickerbase.h"

#include <QDate>
#include <QString>

class ZQDateWheel;

// A date wheel (no time of day) that slides in from the bottom of the
// screen, with optional bounds; date() is the choice as "yyyy-MM-dd".
class ZQDatePicker : public ZQPickerBase
{
    Q_OBJECT
public:
    explicit ZQDatePicker(QWidget* parent = nullptr);

    // Creates a picker owned by view and shows it there.
    static ZQDatePicker* showInView(QWidget* view, ZQDatePickerDelegate* delegate);
    using ZQPickerBase::showInView;

    // Bounds of the wheel; from another thread the call is forwarded to the
    // main thread without waiting.
    void setMinimumDate(const QDate& date);
    void setMaximumDate(const QDate& date);

    QString date() const;
    QDate dateValue() const;
    void setDate(const QDate& date);

    void setDelegate(ZQDatePickerDelegate* delegate) { m_delegate = delegate; }
    ZQDatePickerDelegate* delegate() const { return m_delegate.get(); }

    ZQDateWheel* wheel() const { return m_pDateWheel; }

protected:
    void confirmed() override;
    void cancelled() override;

private:
    DelegatePointer<ZQDatePickerDelegate> m_delegate;
    ZQDateWheel* m_pDateWheel;
};
