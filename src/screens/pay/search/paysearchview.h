#pragma once

#include "core/records/zqaccordconditionaccountdata.h"
#include "platform/ui/uitableview.h"
#include "screens/pay/search/paysearchviewdelegate.h"
#include "widgets/delegatepointer.h"

#include <QList>
#include <QWidget>

class QLabel;

// The payee candidates: a tips line with their count over a table of name,
// bank and account number, or, without candidates, the not-found picture
// with its hints. Tapping a row reports its index.
class PaySearchView : public QWidget, public UITableViewDataSource, public UITableViewDelegate
{
    Q_OBJECT
public:
    PaySearchView(const QRect& frame, PaySearchViewDelegate* delegate, QWidget* parent = nullptr);
    ~PaySearchView() override;

    // "共找到%d位收款人。" with the count, then the invitation to shake again.
    void refreshTipsViewWithPayeeNumber(int count);
    // Replaces the list and shows the table or the not-found view.
    void refreshViewWithData(const QList<ZQAccordConditionAccountData>& data);
    void tableViewReloadData();
    const QList<ZQAccordConditionAccountData>& getServerDataArray() const { return m_serverArray; }

    static QString tipsText(int count);
    // Rows are 44 high, the last one 50, on the side or the bottom picture.
    static int rowHeight(int row, int rows);
    static QString rowBackgroundName(int row, int rows);

    QWidget* listView() const { return m_pListView; }
    QWidget* notFoundView() const { return m_pNotFoundView; }
    QLabel* tipsLabel() const { return m_pTipsLabel; }
    UITableView* tableView() const { return m_pTableView; }

    int numberOfRowsInSection(UITableView*, int) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView*, const IndexPath& path) override;
    int heightForRowAtIndexPath(UITableView*, const IndexPath& path) override;
    int heightForHeaderInSection(UITableView*, int) override;
    QWidget* viewForHeaderInSection(UITableView*, int) override;
    void didSelectRowAtIndexPath(UITableView* table, const IndexPath& path) override;

private:
    DelegatePointer<PaySearchViewDelegate> m_delegate;
    QList<ZQAccordConditionAccountData> m_serverArray;
    QWidget* m_pListView = nullptr;
    QLabel* m_pTipsLabel = nullptr;
    UITableView* m_pTableView = nullptr;
    QWidget* m_pNotFoundView = nullptr;
};
