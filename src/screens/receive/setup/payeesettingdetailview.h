#pragma once

#include "screens/receive/receiveformview.h"
#include "screens/receive/setup/payeesettingdetailviewdelegate.h"
#include "widgets/delegatepointer.h"
#include "widgets/zqcolorfield.h"
#include "widgets/zqpickerview.h"
#include "widgets/zqpickerviewdelegate.h"

#include <QPointer>

class QLabel;
class UIButton;
class UITextField;

// The receiving-account form: the holder's name, the bank (from the bank
// list) and the account number, typed, or for a logged-in customer on the
// own bank chosen among his own accounts. It validates, builds the request
// body and the new current record; sending is the delegate's.
class PayeeSettingDetailView : public ReceiveFormView, public ZQPickerViewDelegate
{
    Q_OBJECT
public:
    enum Row { NameRow = 0, BankRow = 1, AccountRow = 2 };
    enum ToolbarTag { NameToolbar = 1, AccountToolbar = 2 };

    PayeeSettingDetailView(const QRect& frame, bool isLogin, PayeeSettingDetailViewDelegate* delegate,
                           QWidget* parent = nullptr);
    ~PayeeSettingDetailView() override;

    bool isLogin() const { return m_bIsLogin; }
    bool isNorvaneBank() const { return m_bIsNorvaneBank; }
    QString selectBankName() const { return m_selectBankName; }
    // The chosen bank; the own bank switches row 2 to the own-account choice.
    void setSelectBankName(const QString& name);
    int selectAccountIndex() const { return m_nSelectAccountIndex; }
    void setSelectAccountIndex(int index) { m_nSelectAccountIndex = index; }
    // Row 2 shows the own-account choice instead of the number field.
    bool showsOwnAccount() const;

    UITextField* nameTextField() const { return m_pNameTextField; }
    // Null until row 2 has first shown the number field.
    ZQColorField* accountField() const { return m_pAccountField; }
    QLabel* accountLabel() const { return m_pAccountLabel; }
    QLabel* bankLabel() const { return m_pBankLabel; }
    UITableView* tableView() const { return m_pTableView; }
    UIButton* sureButton() const { return m_pSureButton; }
    ZQPickerView* bankPicker() const { return m_pBankPicker; }

    // Reloads the rows, keeping the fields and what they hold.
    void flashView();
    // Takes an own account by its decimal index; others are ignored.
    void alertSelectBank(const QString& index);
    // Validates, then asks the delegate to send.
    void clickSureButton();
    // The body of "addOrModifyOrDeleteReceiveAccount", fields in the server's order.
    QString getSendBody() const;
    // Replaces the current receiving account by the one just registered.
    void sortPayeeData(const QString& accountSeqID) const;
    void hideKeyboard() override;
    // The account number the form sends.
    QString accountNumberToSend() const;

    // UITableViewDataSource / UITableViewDelegate
    int numberOfRowsInSection(UITableView*, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView*, const IndexPath& path) override;
    int heightForRowAtIndexPath(UITableView*, const IndexPath& path) override;
    void didSelectRowAtIndexPath(UITableView*, const IndexPath& path) override;

    // UITextFieldDelegate
    bool textFieldShouldChangeCharactersInRange(UITextField* field, int location, int length,
                                                const QString& replacement) override;

    // ZQToolbarDelegate
    void ZQToolbarConfirm(ZQToolbar* toolbar) override;

    // ZQPickerViewDelegate
    void ZQPickerViewConfirm(ZQPickerView* picker) override;

private:
    QString ownAccountText() const;
    void parkFields();

    DelegatePointer<PayeeSettingDetailViewDelegate> m_delegate;
    bool m_bIsLogin = false;
    bool m_bIsNorvaneBank = true;
    bool m_bAccountLabelBuilt = false;
    QString m_selectBankName;
    int m_nSelectAccountIndex = 0;
    UITableView* m_pTableView = nullptr;
    UITextField* m_pNameTextField = nullptr;
    QPointer<ZQColorField> m_pAccountField;
    QPointer<QLabel> m_pAccountLabel;
    QPointer<QLabel> m_pBankLabel;
    UIButton* m_pSureButton = nullptr;
    QPointer<ZQPickerView> m_pBankPicker;
};
