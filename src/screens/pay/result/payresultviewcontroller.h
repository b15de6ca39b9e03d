#pragma once

#include "platform/ui/uiviewcontroller.h"
#include "screens/pay/result/payresultviewdelegate.h"

#include <QPointer>

class PayResultView;
class PaySearchViewController;

// The last screen of a payment; it talks to no server. "返回" and "继续付款"
// post "kPayAgain" (the entry takes the payment stack away), "结果查询" posts
// "kGoToRecordView" (the home screen closes everything for the records).
class PayResultViewController : public UIViewController, public PayResultViewDelegate
{
    Q_OBJECT
public:
    explicit PayResultViewController(PaySearchViewController* paySearchViewController);

    void backButtonEvents();
    void payAgainButtonEvents() override;
    void queryRecordButtonEvents() override;

    PayResultView* payResultView() const { return m_pPayResultView; }

protected:
    void viewDidLoad() override;

private:
    QPointer<PaySearchViewController> m_paySearchViewController;
    PayResultView* m_pPayResultView = nullptr;
};
