#pragma once

#include "platform/ui/uitableview.h"
#include "screens/receive/setup/payeesettingselectaccountviewdelegate.h"
#include "widgets/delegatepointer.h"

#include <QStringList>
#include <QWidget>

// The logged-in customer's own accounts, one line each (alias label and
// masked number), with the chosen one marked and a last line "输入账号".
// A tap on an account reports the choice as "Login_Select_Bank_Account".
class PayeeSettingSelectAccountView : public QWidget, public UITableViewDataSource, public UITableViewDelegate
{
    Q_OBJECT
public:
    PayeeSettingSelectAccountView(const QRect& frame, int cardIndex, PayeeSettingSelectAccountViewDelegate* delegate,
                                  QWidget* parent = nullptr);
    ~PayeeSettingSelectAccountView() override;

    const QStringList& accountDataArray() const { return m_accountDataArray; }
    int curCardIndex() const { return m_nCurCardIndex; }
    UITableView* tableView() const { return m_pTableView; }

    // Marks the line and confirms it, as a tap on it does.
    void selectAccountAtIndex(int index);

    int numberOfRowsInSection(UITableView*, int) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView*, const IndexPath& path) override;
    int heightForRowAtIndexPath(UITableView*, const IndexPath& path) override;
    int heightForHeaderInSection(UITableView*, int) override { return 10; }
    void didSelectRowAtIndexPath(UITableView*, const IndexPath& path) override;

private:
    void confirmSelection();

    DelegatePointer<PayeeSettingSelectAccountViewDelegate> m_delegate;
    QStringList m_accountDataArray;
    int m_nCurCardIndex = 0;
    UITableView* m_pTableView = nullptr;
};
