#pragma once

#include "widgets/delegatepointer.h"
#include "widgets/zqpickerbase.h"
#include "widgets/zqpickerviewdelegate.h"

#include <QStringList>

class ZQWheelView;

// A wheel of texts that slides in from the bottom of the screen. The rows
// are never empty (an empty list is one empty row); the current row starts
// at 0 and follows the user's choice on the wheel.
class ZQPickerView : public ZQPickerBase
{
    Q_OBJECT
public:
    explicit ZQPickerView(QWidget* parent = nullptr);
    explicit ZQPickerView(const QStringList& data, QWidget* parent = nullptr);

    // Creates a picker on data, owned by view, and shows it there.
    static ZQPickerView* pickerViewWithData(const QStringList& data, QWidget* view,
                                            ZQPickerViewDelegate* delegate = nullptr);

    // Replaces the rows (from any thread: the call waits for the main thread).
    // The current text becomes the first row's when it differs; the current
    // index stays, unless the new rows are too few for it.
    void setDataArray(const QStringList& data);
    QStringList dataArray() const { return m_dataArray; }
    void reloadAllComponents();

    int currentIndex() const { return m_nCurrentIndex; }
    QString currentString() const { return m_currentString; }

    void setDelegate(ZQPickerViewDelegate* delegate) { m_delegate = delegate; }
    ZQPickerViewDelegate* delegate() const { return m_delegate.get(); }

    ZQWheelView* wheel() const { return m_pWheel; }

protected:
    void confirmed() override;
    void cancelled() override;

private:
    void replaceData(const QStringList& data);
    DelegatePointer<ZQPickerViewDelegate> m_delegate;
    ZQWheelView* m_pWheel;
    QStringList m_dataArray;
    int m_nCurrentIndex = 0;
    QString m_currentString;
};
