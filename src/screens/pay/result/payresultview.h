#pragma once

#include "screens/pay/result/payresultviewdelegate.h"
#include "widgets/delegatepointer.h"

#include <QWidget>

class QLabel;
class UIButton;

// The payment's end: the result picture, "恭喜您，您已成功提交付款！", and the
// buttons for a new payment and for the records.
class PayResultView : public QWidget
{
    Q_OBJECT
public:
    PayResultView(const QRect& frame, PayResultViewDelegate* delegate, QWidget* parent = nullptr);

    QLabel* messageLabel() const { return m_pMessageLabel; }
    UIButton* payAgainButton() const { return m_pPayAgainButton; }
    UIButton* queryRecordButton() const { return m_pQueryRecordButton; }

private:
    DelegatePointer<PayResultViewDelegate> m_delegate;
    QLabel* m_pMessageLabel = nullptr;
    UIButton* m_pPayAgainButton = nullptr;
    UIButton* m_pQueryRecordButton = nullptr;
};
