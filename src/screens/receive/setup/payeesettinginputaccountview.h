#pragma once

#include "screens/receive/receiveformview.h"
#include "screens/receive/setup/payeesettinginputaccountviewdelegate.h"
#include "widgets/delegatepointer.h"

#include <QString>

class UIButton;
class ZQColorField;

// The small form on which a logged-in customer types an own-bank account
// number: his name (read-only), the own bank (fixed) and the number.
class PayeeSettingInputAccountView : public ReceiveFormView
{
    Q_OBJECT
public:
    PayeeSettingInputAccountView(const QRect& frame, const QString& name,
                                 PayeeSettingInputAccountViewDelegate* delegate, QWidget* parent = nullptr);
    ~PayeeSettingInputAccountView() override;

    QString name() const { return m_name; }
    ZQColorField* accountField() const { return m_pAccountField; }
    UIButton* sureButton() const { return m_pSureButton; }
    UITableView* tableView() const { return m_pTableView; }

    // Hides the keyboard; an empty number gives "请输入银行账号", else the
    // delegate sends.
    void clickSureButton();
    // The body of "addOrModifyOrDeleteReceiveAccount", fields in the server's order.
    QString getSendBody() const;
    void hideKeyboard() override;

    int numberOfRowsInSection(UITableView*, int) override { return 3; }
    UITableViewCell* cellForRowAtIndexPath(UITableView*, const IndexPath& path) override;
    int heightForRowAtIndexPath(UITableView*, const IndexPath& path) override;
    void didSelectRowAtIndexPath(UITableView*, const IndexPath& path) override;

    bool textFieldShouldChangeCharactersInRange(UITextField* field, int location, int length,
                                                const QString& replacement) override;

    void ZQToolbarConfirm(ZQToolbar*) override;

private:
    DelegatePointer<PayeeSettingInputAccountViewDelegate> m_delegate;
    QString m_name;
    UITableView* m_pTableView = nullptr;
    ZQColorField* m_pAccountField = nullptr;
    UIButton* m_pSureButton = nullptr;
};
