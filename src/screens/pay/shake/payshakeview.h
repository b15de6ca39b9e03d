#pragma once

#include "screens/pay/shake/payshakeviewdelegate.h"
#include "widgets/delegatepointer.h"
#include "widgets/uitextfielddelegate.h"
#include "widgets/zqtoolbardelegate.h"

#include <QWidget>

class QLabel;
class UIButton;
class UITextField;
class ZQActivityIndicator;
class ZQShakeAnimatedView;

// The payment entry's controls: the account row (account, balance, picker
// arrow), the amount field with its input rules, and below them either the
// shake picture with its hint (normal) or the shake animation with
// "正在查找收款人" (searching).
class PayShakeView : public QWidget, public UITextFieldDelegate, public ZQToolbarDelegate
{
    Q_OBJECT
public:
    enum Status { Normal = 0, Searching = 1 };

    PayShakeView(const QRect& frame, PayShakeViewDelegate* delegate, QWidget* parent = nullptr);

    // "[alias]" and the masked number.
    void setPayerAccountWithNumber(const QString& number, const QString& alias);
    // "余额: %@".
    void setPayerAccountRemainNumber(const QString& balance);
    // Enables or disables the account row.
    void customButtonCanTouch(bool enabled);
    void refreshViewWithStatus(int status);
    int status() const { return m_nStatus; }

    bool isEmptyMoneyTextField() const;
    // The amount as typed, taken from the field when its editing ends.
    QString moneyString() const { return m_moneyString; }
    void hideKeyboard();
    void showKeyboard();

    // Whether the amount field may take replacement (typed or pasted) when
    // it holds text: the whole text counts, not where the caret is; a paste
    // is taken as its characters typed one after the other.
    static bool shouldChangeAmount(const QString& text, const QString& replacement);
    // Whether one character typed may follow text.
    static bool shouldTypeAmountCharacter(const QString& text, QChar c);

    UIButton* accountButton() const { return m_pAccountButton; }
    QLabel* accountLabel() const { return m_pAccountLabel; }
    QLabel* balanceLabel() const { return m_pBalanceLabel; }
    UITextField* moneyTextField() const { return m_pMoneyTextField; }
    UIButton* shakeButton() const { return m_pShakeButton; }
    ZQShakeAnimatedView* shakeView() const { return m_pShakeView; }

    bool textFieldShouldChangeCharactersInRange(UITextField*, int location, int length,
                                                const QString& replacement) override;
    void textFieldDidBeginEditing(UITextField*) override;
    void textFieldDidEndEditing(UITextField*) override;
    void ZQToolbarConfirm(ZQToolbar*) override { hideKeyboard(); }
    void ZQToolbarCancel(ZQToolbar*) override { hideKeyboard(); }

private:
    DelegatePointer<PayShakeViewDelegate> m_delegate;
    QString m_moneyString;
    int m_nStatus = Normal;
    UIButton* m_pAccountButton = nullptr;
    QLabel* m_pAccountLabel = nullptr;
    QLabel* m_pBalanceLabel = nullptr;
    UITextField* m_pMoneyTextField = nullptr;
    // Normal state.
    QWidget* m_pShakePicture = nullptr;
    QLabel* m_pHintLabel = nullptr;
    UIButton* m_pShakeButton = nullptr;
    // Searching state.
    ZQShakeAnimatedView* m_pShakeView = nullptr;
    ZQActivityIndicator* m_pSpinner = nullptr;
    QLabel* m_pSearchingLabel = nullptr;
};
