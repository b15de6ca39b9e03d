/*
 * Lists the customer's accounts with one extra line for typing a number. The texts are taken from
 * the shared PayeeDataManager once, at construction, and a row number doubles as the index into
 * its list. Tapping an account moves the mark and posts the index as a notification, while the
 * extra line goes to the delegate and leaves the mark alone.
 */
#include "screens/receive/setup/payeesettingselectaccountview.h"

#include "core/common/notificationcenter.h"
#include "core/format/formathelpers.h"
#include "core/records/payeedatamanager.h"
#include "platform/ui/uiimageview.h"
#include "screens/receive/receivecommon.h"
#include "screens/receive/setup/payeesettingselectaccounttableviewcell.h"
#include "widgets/controlfactory.h"

#include <QLabel>

using namespace Qt::StringLiterals;

PayeeSettingSelectAccountView::PayeeSettingSelectAccountView(const QRect& frame, int cardIndex,
                                                             PayeeSettingSelectAccountViewDelegate* delegate,
                                                             QWidget* parent)
    : QWidget(parent), m_delegate(delegate), m_nCurCardIndex(cardIndex)
{
    setGeometry(frame);
    ReceiveCommon::addBackground(this);
    // Keeps the order of payeeList(), which the posted index relies on. Later changes to the
    // manager's list don't show here.
    for (const PayAccountData& account : PayeeDataManager::sharedPayeeDataManager().payeeList())
        m_accountDataArray << account.getAlaisName() + omitCardNumberFromCardNumber(account.accountNum());

    m_pTableView = ReceiveCommon::newFormTable(this, this, this);
    m_pTableView->reloadData();
}

PayeeSettingSelectAccountView::~PayeeSettingSelectAccountView()
{
    // Deleted here, while the data source and delegate methods the table calls still exist.
    delete m_pTableView;
    m_pTableView = nullptr;
}

int PayeeSettingSelectAccountView::numberOfRowsInSection(UITableView*, int)
{
    // The extra row is the line for typing a number; with no accounts it is the only one.
    return int(m_accountDataArray.size()) + 1;
}

int PayeeSettingSelectAccountView::heightForRowAtIndexPath(UITableView*, const IndexPath& path)
{
    const int rows = numberOfRowsInSection(nullptr, 0);
    // The outer rows are higher: three accounts give four rows of 50, 44, 44 and 50. With no
    // accounts the single row is both first and last, so 50.
    return path.row == 0 || path.row == rows - 1 ? 50 : 44;
}

UITableViewCell* PayeeSettingSelectAccountView::cellForRowAtIndexPath(UITableView*, const IndexPath& path)
{
    const int rows = numberOfRowsInSection(nullptr, 0);
    auto* cell = new PayeeSettingSelectAccountTableViewCell;
    cell->cellImageView()->setImage(ReceiveCommon::groupedCellBackground(path.row, rows));
    if (path.row < m_accountDataArray.size()) {
        cell->accountLabel()->setText(m_accountDataArray.at(path.row));
        // An index outside the list, such as -1, simply leaves every line unmarked.
        cell->setMarked(path.row == m_nCurCardIndex);
        cell->setObjectName(u"accountCell_%1"_s.arg(path.row));
    } else {
        cell->accountLabel()->setText(u"输入账号"_s);
        cell->setShowsDisclosureIndicator(true);
        cell->setObjectName(u"inputAccountCell"_s);
    }
    return cell;
}

void PayeeSettingSelectAccountView::didSelectRowAtIndexPath(UITableView* table, const IndexPath& path)
{
    // The first index past the accounts is the typing line. It is deselected because the list
    // stays in place behind whatever the delegate opens.
    if (path.row >= m_accountDataArray.size()) {
        table->deselectRowAtIndexPath(path, true);
        if (auto* d = m_delegate.get())
            d->gotoInputAccountView();
        return;
    }
    selectAccountAtIndex(path.row);
}

void PayeeSettingSelectAccountView::selectAccountAtIndex(int index)
{
    // Set before the reload, because the cells are rebuilt from it and that is what moves the
    // mark. The range is checked only afterwards, in confirmSelection.
    m_nCurCardIndex = index;
    m_pTableView->reloadData();
    confirmSelection();
}

void PayeeSettingSelectAccountView::confirmSelection()
{
    // A tapped account passes both tests; they matter for other callers of selectAccountAtIndex.
    // With three accounts, index 3 marks nothing and brings the second message.
    if (m_accountDataArray.isEmpty()) {
        ReceiveCommon::showMessage(this, u"您没有下挂卡"_s);
        return;
    }
    if (m_nCurCardIndex < 0 || m_nCurCardIndex >= m_accountDataArray.size()) {
        ReceiveCommon::showMessage(this, u"请先选择个银行账号"_s);
        return;
    }
    // The index travels as decimal text, so the third account is sent as "2".
    NotificationCenter::defaultCenter().postNotification(u"Login_Select_Bank_Account"_s,
                                                         QString::number(m_nCurCardIndex));
}
