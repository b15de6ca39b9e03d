/*
 * Shows a list of texts on a wheel in the sliding picker base. The wheel reports a chosen row,
 * which becomes the current index and text, and the delegate can read these when it is told of a
 * confirm or cancel.
 */
#include "widgets/zqpickerview.h"

#include "widgets/zqwheelview.h"

#include <QThread>

using namespace Qt::StringLiterals;

ZQPickerView::ZQPickerView(QWidget* parent) : ZQPickerView(QStringList(), parent) {}

ZQPickerView::ZQPickerView(const QStringList& data, QWidget* parent)
    : ZQPickerBase(parent), m_pWheel(new ZQWheelView(this))
{
    setObjectName(u"pickerView"_s);
    m_pWheel->setObjectName(u"pickerWheel"_s);
    // One empty row stands in for an empty list, so that first() has something to return.
    m_dataArray = data.isEmpty() ? QStringList{QString()} : data;
    m_currentString = m_dataArray.first();
    m_pWheel->setRows(m_dataArray);
    setWheel(m_pWheel);
    connect(m_pWheel, &ZQWheelView::rowSelected, this, [this](int row) {
        // Guards at() below against a row that is not in the current list.
        if (row < 0 || row >= m_dataArray.size())
            return;
        m_nCurrentIndex = row;
        m_currentString = m_dataArray.at(row);
    });
}

ZQPickerView* ZQPickerView::pickerViewWithData(const QStringList& data, QWidget* view,
                                               ZQPickerViewDelegate* delegate)
{
    auto* picker = new ZQPickerView(data, view);
    picker->setDelegate(delegate);
    picker->showInView(view);
    return picker;
}

void ZQPickerView::setDataArray(const QStringList& data)
{
    if (QThread::currentThread() != thread()) {
        // Blocks until the rows are replaced, so the picker's thread has to be running its event
        // loop. On that same thread the call would deadlock, hence the test above.
        QMetaObject::invokeMethod(this, [this, data] { replaceData(data); }, Qt::BlockingQueuedConnection);
        return;
    }
    replaceData(data);
}

void ZQPickerView::replaceData(const QStringList& data)
{
    m_dataArray = data.isEmpty() ? QStringList{QString()} : data;
    if (m_dataArray.first() != m_currentString)
        m_currentString = m_dataArray.first();
    // An index past the new rows would point at nothing.
    if (m_nCurrentIndex >= m_dataArray.size())
        m_nCurrentIndex = 0;
    reloadAllComponents();
}

void ZQPickerView::reloadAllComponents()
{
    // Rows first, since the index refers to the new list.
    m_pWheel->setRows(m_dataArray);
    m_pWheel->selectRow(m_nCurrentIndex);
}

void ZQPickerView::confirmed()
{
    if (ZQPickerViewDelegate* d = m_delegate.get())
        d->ZQPickerViewConfirm(this);
}

void ZQPickerView::cancelled()
{
    if (ZQPickerViewDelegate* d = m_delegate.get())
        d->ZQPickerViewCancel(this);
}
