#pragma once

#include "screens/receive/setup/payeesettingviewdelegate.h"
#include "widgets/delegatepointer.h"

#include <QWidget>

class QLabel;
class UIButton;
class UIImageView;

// The screen that tells the payee he has no receiving account yet: the
// picture "receipt_icon_set.png", "您还未设置收款账户" and one large button
// that the delegate answers.
class PayeeSettingView : public QWidget
{
    Q_OBJECT
public:
    PayeeSettingView(const QRect& frame, PayeeSettingViewDelegate* delegate, QWidget* parent = nullptr);

    UIButton* addButton() const { return m_pAddButton; }

private:
    DelegatePointer<PayeeSettingViewDelegate> m_delegate;
    UIImageView* m_pIconView = nullptr;
    QLabel* m_pTipsLabel = nullptr;
    UIButton* m_pAddButton = nullptr;
};
