/*
 * Declares a widget that serves as data source and delegate for a table of three rows, with two
 * tagged buttons beside it. Taps leave through the delegate passed to the constructor, so the view
 * itself neither deletes nor changes an account.
 */
#pragma once

#include "platform/ui/uitableview.h"
#include "screens/receive/manage/accountmanagerviewdelegate.h"
#include "widgets/delegatepointer.h"

#include <QWidget>

class UIButton;

// The registered receiving account, read-only (name, bank, number of the
// current record), with "删除" and "修改" below it.
class AccountManagerView : public QWidget, public UITableViewDataSource, public UITableViewDelegate
{
    Q_OBJECT
public:
    // The two tags differ, so a handler given only the button can tell deletion from modification.
    static constexpr int kDeleteButtonTag = 4096;
    static constexpr int kModifyButtonTag = 4097;

    AccountManagerView(const QRect& frame, AccountManagerViewDelegate* delegate, QWidget* parent = nullptr);
    ~AccountManagerView() override;

    UITableView* tableView() const { return m_pTableView; }
    UIButton* deleteButton() const { return m_pDeleteButton; }
    UIButton* modifyButton() const { return m_pModifyButton; }

    // Fixed at three whatever the record holds, so cellForRowAtIndexPath has to answer for rows 0
    // to 2 even without a current account.
    int numberOfRowsInSection(UITableView*, int) override { return 3; }
    UITableViewCell* cellForRowAtIndexPath(UITableView*, const IndexPath& path) override;
    int heightForRowAtIndexPath(UITableView*, const IndexPath& path) override;
    int heightForHeaderInSection(UITableView*, int) override { return 10; }

private:
    void buttonTapped(UIButton* button);

    DelegatePointer<AccountManagerViewDelegate> m_delegate;
    UITableView* m_pTableView = nullptr;
    UIButton* m_pDeleteButton = nullptr;
    UIButton* m_pModifyButton = nullptr;
};
