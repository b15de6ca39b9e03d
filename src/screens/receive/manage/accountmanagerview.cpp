/*
 * Shows the current payee account as a table of name, bank and account number, with a delete and a
 * modify button in the footer. The table asks this view for row heights and cells, and each cell
 * reads the record from PayeeDataManager when it is built, so a changed record shows after the
 * table is reloaded. Button taps go through buttonTapped to the delegate.
 */
#include "screens/receive/manage/accountmanagerview.h"

#include "core/records/payeedatamanager.h"
#include "platform/ui/phonescreen.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uifont.h"
#include "screens/receive/receivecommon.h"
#include "widgets/controlfactory.h"
#include "widgets/imagescale.h"

#include <QLabel>

using namespace Qt::StringLiterals;

AccountManagerView::AccountManagerView(const QRect& frame, AccountManagerViewDelegate* delegate, QWidget* parent)
    : QWidget(parent), m_delegate(delegate)
{
    setGeometry(frame);
    ReceiveCommon::addBackground(this);

    m_pTableView = ReceiveCommon::newFormTable(this, this, this);

    auto* footer = new QWidget;
    footer->setObjectName(u"footerView"_s);
    footer->resize(PhoneScreen::kWidth, 80);
    const UIImage picture = imageScaleNamed(u"common_btn_bigWhiteRoundedRect.png"_s, QMarginsF(40, 20, 40, 20));
    // If the picture cannot be loaded the buttons still get a height of 45.
    const int buttonHeight = picture.isNull() ? 45 : picture.size().height();
    // The buttons are 150 wide and stand 5 either side of the middle. On a width of 320 the middle
    // is 160, so delete covers 5 to 155 and modify 165 to 315.
    const int middle = PhoneScreen::kWidth / 2;
    // The block captures this and reads m_pDeleteButton at the tap, by which time the member has
    // been assigned.
    m_pDeleteButton = newButtonWithImage(picture, UIImage(), QRect(middle - 5 - 150, 20, 150, buttonHeight),
                                         u"删除"_s, QColor(Qt::black), std::nullopt, UIFont::systemFontOfSize(16),
                                         this, [this] { buttonTapped(m_pDeleteButton); }, footer);
    m_pDeleteButton->setObjectName(u"m_pDeleteButton"_s);
    m_pDeleteButton->setTag(kDeleteButtonTag);
    m_pModifyButton = newButtonWithImage(picture, UIImage(), QRect(middle + 5, 20, 150, buttonHeight), u"修改"_s,
                                         QColor(Qt::black), std::nullopt, UIFont::systemFontOfSize(16), this,
                                         [this] { buttonTapped(m_pModifyButton); }, footer);
    m_pModifyButton->setObjectName(u"m_pModifyButton"_s);
    m_pModifyButton->setTag(kModifyButtonTag);
    m_pTableView->setTableFooterView(footer);
    m_pTableView->reloadData();
    m_pTableView->show();
}

AccountManagerView::~AccountManagerView()
{
    // The table is deleted while this object is still whole, because it uses this view for its
    // rows; the QWidget base would delete its children only after this class's part is gone.
    delete m_pTableView;
    m_pTableView = nullptr;
}

void AccountManagerView::buttonTapped(UIButton* button)
{
    AccountManagerViewDelegate* d = m_delegate.get();
    if (!d || !button)
        return;
    // The tags set in the constructor choose the call; a button with another tag does nothing.
    if (button->tag() == kDeleteButtonTag)
        d->deleteButtonEvents(button);
    else if (button->tag() == kModifyButtonTag)
        d->modifyButtonEvents(button);
}

int AccountManagerView::heightForRowAtIndexPath(UITableView*, const IndexPath& path)
{
    return path.row == 1 ? 45 : 50;
}

UITableViewCell* AccountManagerView::cellForRowAtIndexPath(UITableView*, const IndexPath& path)
{
    static const QString titles[] = {u"姓     名:"_s, u"开 户 行:"_s, u"银行账号:"_s};
    static const QString names[] = {u"nameLabel"_s, u"bankLabel"_s, u"accountLabel"_s};
    // The clamp keeps the index inside the three-entry arrays: a row of 5 would be read as 2.
    const int row = qBound(0, path.row, 2);
    const std::optional<PayeeAccountData>& current = PayeeDataManager::sharedPayeeDataManager().curPayeeAccountData();
    QString value;
    // With no current account the value stays empty, and the row still shows its title.
    if (current)
        value = row == 0 ? current->accountName() : row == 1 ? current->accountOpenBankName() : current->accountNo();

    auto* cell = new UITableViewCell;
    cell->setObjectName(u"accountCell_%1"_s.arg(row));
    cell->setSelectionEnabled(false);
    cell->setBackgroundImage(ReceiveCommon::groupedCellBackground(row, 3));
    // The labels take the same height as the table gives the row, so the two stay in step if the
    // heights change.
    const int height = heightForRowAtIndexPath(nullptr, path);
    const QFont font = UIFont::systemFontOfSize(14);
    ReceiveCommon::newRowLabel(titles[row], QRect(10, 0, 75, height), font, cell)
        ->setObjectName(u"titleLabel_%1"_s.arg(row));
    ReceiveCommon::newRowLabel(value, QRect(88, 0, 210, height), font, cell)->setObjectName(names[row]);
    return cell;
}
