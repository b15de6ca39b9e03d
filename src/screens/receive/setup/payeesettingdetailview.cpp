/*
 * Runs the receiving-account form as a table of three rows whose input fields belong to the form
 * and are lent to the current cells. A changed bank or account is stored first and then shown by
 * flashView, which takes the fields back before the cells are rebuilt. Login and bank together
 * decide whether the number comes from the customer's own account list or from the typed field,
 * and accountNumberToSend hides that choice from validation, request body and saved record. After
 * validation the delegate is asked to send; it then calls getSendBody and, on success,
 * sortPayeeData.
 */
#include "screens/receive/setup/payeesettingdetailview.h"

#include "core/format/formathelpers.h"
#include "core/records/payeedatamanager.h"
#include "core/store/globaldatamanager.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uifont.h"
#include "screens/receive/receivecommon.h"
#include "widgets/controlfactory.h"
#include "widgets/uitextfield.h"
#include "widgets/zqcolorfield.h"
#include "widgets/zqpickerview.h"
#include "widgets/zqtoolbar.h"

#include <QLabel>

using namespace Qt::StringLiterals;

// The form starts on the own bank, which matches the header's default of true for
// m_bIsNorvaneBank. The name field is created before the table because the name row uses it
// without a null check.
PayeeSettingDetailView::PayeeSettingDetailView(const QRect& frame, bool isLogin,
                                               PayeeSettingDetailViewDelegate* delegate, QWidget* parent)
    : ReceiveFormView(parent), m_delegate(delegate), m_bIsLogin(isLogin), m_selectBankName(PayeeDataManager::ownBankName())
{
    setGeometry(frame);
    ReceiveCommon::addBackground(this);

    m_pNameTextField = new UITextField(this);
    m_pNameTextField->setObjectName(u"nameTextField"_s);
    m_pNameTextField->setPlaceholderText(u"请输入姓名"_s);
    m_pNameTextField->setFont(UIFont::systemFontOfSize(15));
    m_pNameTextField->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    m_pNameTextField->setDelegate(this);
    auto* nameToolbar = new ZQToolbar(this);
    nameToolbar->setObjectName(u"nameToolbar"_s);
    nameToolbar->setTag(NameToolbar);
    m_pNameTextField->setInputAccessoryView(nameToolbar);
    // Hidden until the name row takes it in; otherwise it would show loose on the form.
    m_pNameTextField->hide();

    // A logged-in customer registers under the name the bank knows him by.
    const QString storedName = GlobalDataManager::sharedDataManager()
                                   .treeForKey(kGlobalDataManager_UserInfo)
                                   .stringByKey(u"Data/responseBody/username"_s);
    // Without a stored name the field stays editable, even for a logged-in customer.
    if (m_bIsLogin && !storedName.isEmpty()) {
        m_pNameTextField->setText(storedName);
        m_pNameTextField->setReadOnly(true);
        // Read-only alone would still let the field take focus and bring up the keyboard.
        m_pNameTextField->setFocusPolicy(Qt::NoFocus);
        QPalette pal = m_pNameTextField->palette();
        pal.setColor(QPalette::Text, ReceiveCommon::darkGrey());
        m_pNameTextField->setPalette(pal);
    }

    m_pTableView = ReceiveCommon::newFormTable(this, this, this);

    m_pSureButton = ReceiveCommon::addSureFooter(m_pTableView, this, [this] { clickSureButton(); });
    m_pTableView->show();
}

PayeeSettingDetailView::~PayeeSettingDetailView()
{
    // The table asks this view for rows until it goes; it goes first.
    delete m_pTableView;
    m_pTableView = nullptr;
}

// Keeps the name and the own-bank flag in step, so the bank should be changed through here. The
// rows are not redrawn; the caller follows with flashView.
void PayeeSettingDetailView::setSelectBankName(const QString& name)
{
    m_selectBankName = name;
    m_bIsNorvaneBank = name == PayeeDataManager::ownBankName();
}

// Both conditions count: a logged-in customer who picks another bank types the number, and so does
// a customer on the own bank who is not logged in.
bool PayeeSettingDetailView::showsOwnAccount() const
{
    return m_bIsLogin && m_bIsNorvaneBank;
}

void PayeeSettingDetailView::parkFields()
{
    // Cells die with a reload; the fields live on in the form.
    for (QWidget* w : {static_cast<QWidget*>(m_pNameTextField), static_cast<QWidget*>(m_pAccountField.data())}) {
        // The account field is null until the account row first needs it. A field already parked
        // is left alone, so calling this twice does no harm.
        if (w && w->parentWidget() != this) {
            w->hide();
            w->setParent(this);
        }
    }
}

void PayeeSettingDetailView::flashView()
{
    // Must come before the reload: a field still inside a cell would be deleted with that cell,
    // along with what was typed.
    parkFields();
    m_pTableView->reloadData();
}

void PayeeSettingDetailView::alertSelectBank(const QString& index)
{
    const int value = GlobalDataManager::integerValue(index);
    // With three accounts, "2" is taken and "3" is ignored; while the list is empty nothing is
    // taken.
    if (value < 0 || value >= PayeeDataManager::sharedPayeeDataManager().payeeList().size())
        return;
    m_nSelectAccountIndex = value;
    flashView();
}

QString PayeeSettingDetailView::accountNumberToSend() const
{
    if (showsOwnAccount()) {
        const QList<PayAccountData>& list = PayeeDataManager::sharedPayeeDataManager().payeeList();
        // The index is checked again here because the list can be replaced after the choice was
        // made. Out of range gives an empty number, which clickSureButton turns into a message
        // instead of a request.
        if (m_nSelectAccountIndex >= 0 && m_nSelectAccountIndex < list.size())
            return list.at(m_nSelectAccountIndex).accountNum();
        return {};
    }
    // The field keeps its digits in txString, apart from the text it displays, so the number is
    // read from there.
    return m_pAccountField ? m_pAccountField->txString() : QString();
}

void PayeeSettingDetailView::clickSureButton()
{
    hideKeyboard();
    const QString number = accountNumberToSend();
    // The checks stop at the first gap: with both name and number missing, only the name is asked
    // for.
    if (!m_bIsLogin) {
        if (m_pNameTextField->text().trimmed().isEmpty()) {
            ReceiveCommon::showMessage(this, u"请输入姓名"_s);
            return;
        }
        if (number.isEmpty()) {
            ReceiveCommon::showMessage(this, u"请输入银行账号"_s);
            return;
        }
    } else if (number.isEmpty()) {
        // On the own bank there is nothing to type, but without an own
        // account at the chosen place there is no number to register either.
        ReceiveCommon::showMessage(this, u"请输入银行账号"_s);
        return;
    }
    if (auto* d = m_delegate.get())
        d->confirmButtonEvents();
}

QString PayeeSettingDetailView::getSendBody() const
{
    // Reads the form at the moment of the call, through the same accountNumberToSend that
    // validation used, so the number checked and the number sent agree.
    return ReceiveCommon::accountSendBody(m_selectBankName, m_pNameTextField->text(), accountNumberToSend());
}

// Although const for the form, this changes the shared manager's current record. Name and number
// pass through hideAccountName and hidePreCardNum first, so the record does not hold them as the
// form sends them.
void PayeeSettingDetailView::sortPayeeData(const QString& accountSeqID) const
{
    PayeeAccountData record;
    record.setField(u"accountSeqID"_s, accountSeqID);
    record.setField(u"accountOpenBankName"_s, m_selectBankName);
    record.setField(u"accountName"_s, PayeeDataManager::hideAccountName(m_pNameTextField->text()));
    record.setField(u"recordNum"_s, u"1"_s);
    record.setField(u"accountNo"_s, PayeeDataManager::hidePreCardNum(accountNumberToSend()));
    PayeeDataManager::sharedPayeeDataManager().setCurPayeeAccountData(record);
}

void PayeeSettingDetailView::hideKeyboard()
{
    m_pNameTextField->resignFirstResponder();
    if (m_pAccountField)
        m_pAccountField->resignFirstResponder();
}

QString PayeeSettingDetailView::ownAccountText() const
{
    const QList<PayAccountData>& list = PayeeDataManager::sharedPayeeDataManager().payeeList();
    // The row can be drawn before the account list has arrived. It then shows an empty text, and
    // the reload after the answer fills it.
    if (m_nSelectAccountIndex < 0 || m_nSelectAccountIndex >= list.size())
        return {};
    const PayAccountData& account = list.at(m_nSelectAccountIndex);
    return account.getAlaisName() + omitCardNumberFromCardNumber(account.accountNum());
}

int PayeeSettingDetailView::numberOfRowsInSection(UITableView*, int)
{
    return 3;
}

int PayeeSettingDetailView::heightForRowAtIndexPath(UITableView*, const IndexPath& path)
{
    return path.row == BankRow ? 45 : 50;
}

UITableViewCell* PayeeSettingDetailView::cellForRowAtIndexPath(UITableView*, const IndexPath& path)
{
    // A fresh cell is built on each call. Labels are made anew with it, while the two input fields
    // are moved in with their contents.
    auto* cell = new UITableViewCell;
    cell->setBackgroundImage(ReceiveCommon::groupedCellBackground(path.row, 3));
    // Asks the same function as the table does, so the contents are laid out for the height the
    // row really gets.
    const int height = heightForRowAtIndexPath(nullptr, path);
    const QRect content = ReceiveCommon::formValueFrame(height);
    switch (path.row) {
    case NameRow:
        ReceiveCommon::newFormTitle(u"姓       名:"_s, height, cell)->setObjectName(u"nameTitleLabel"_s);
        m_pNameTextField->setParent(cell);
        m_pNameTextField->setGeometry(content.adjusted(0, 10, 0, -10));
        // Needed after setParent, which hides a widget when it moves it.
        m_pNameTextField->show();
        cell->setObjectName(u"nameCell"_s);
        break;
    case BankRow: {
        ReceiveCommon::newFormTitle(u"开  户  行:"_s, height, cell)->setObjectName(u"bankTitleLabel"_s);
        // This label belongs to the cell. The QPointer member turns null when the cell is deleted,
        // so bankLabel() does not return a dead label.
        m_pBankLabel = ReceiveCommon::newRowLabel(m_selectBankName, content, UIFont::systemFontOfSize(15), cell);
        m_pBankLabel->setObjectName(u"bankLabel"_s);
        cell->setShowsDisclosureIndicator(true);
        cell->setObjectName(u"bankCell"_s);
        break;
    }
    case AccountRow:
    default:
        ReceiveCommon::newFormTitle(u"银行账号:"_s, height, cell)->setObjectName(u"accountTitleLabel"_s);
        cell->setObjectName(u"accountCell"_s);
        if (showsOwnAccount()) {
            // Runs the first time the own-account choice is shown, to preselect the current
            // account. If that is third in the list the index becomes 2; without a match it stays
            // 0. Later reloads skip this, or they would undo what alertSelectBank stored. An index
            // set before this first showing is overwritten.
            if (!m_bAccountLabelBuilt) {
                m_bAccountLabelBuilt = true;
                m_nSelectAccountIndex = 0;
                PayeeDataManager& manager = PayeeDataManager::sharedPayeeDataManager();
                if (manager.curPayeeAccountType() == 1 && manager.curPayeeAccountData()) {
                    const QString current = manager.curPayeeAccountData()->accountNo();
                    const QList<PayAccountData>& list = manager.payeeList();
                    for (int i = 0; i < list.size(); ++i) {
                        if (list.at(i).accountNum() == current) {
                            m_nSelectAccountIndex = i;
                            break;
                        }
                    }
                }
            }
            m_pAccountLabel = ReceiveCommon::newRowLabel(ownAccountText(), content, UIFont::systemFontOfSize(14), cell);
            m_pAccountLabel->setObjectName(u"accountLabel"_s);
            cell->setShowsDisclosureIndicator(true);
        } else {
            // Built once and then kept, so a typed number survives a change to the own bank and
            // back.
            if (!m_pAccountField) {
                m_pAccountField = new ZQColorField(this);
                m_pAccountField->setObjectName(u"accountField"_s);
                m_pAccountField->setPlaceholderText(u"请输入银行账号"_s);
                m_pAccountField->setFont(UIFont::systemFontOfSize(15));
                m_pAccountField->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
                m_pAccountField->setClearButtonEnabled(true);
                m_pAccountField->setDelegate(this);
                auto* toolbar = new ZQToolbar(this);
                toolbar->setObjectName(u"accountToolbar"_s);
                toolbar->setTag(AccountToolbar);
                m_pAccountField->setInputAccessoryView(toolbar);
                // The clear button empties the text in code; the digits follow.
                connect(m_pAccountField.data(), &QLineEdit::textChanged, this, [this](const QString& text) {
                    // The txString check limits this to the case where digits are left over; once
                    // they are gone, a further empty textChanged does nothing.
                    if (text.isEmpty() && m_pAccountField && !m_pAccountField->txString().isEmpty())
                        m_pAccountField->clearTextFieldValue();
                });
            }
            m_pAccountField->setParent(cell);
            m_pAccountField->setGeometry(content.adjusted(0, 10, 0, -10));
            m_pAccountField->show();
        }
        break;
    }
    return cell;
}

void PayeeSettingDetailView::didSelectRowAtIndexPath(UITableView* table, const IndexPath& path)
{
    // Closes the keyboard for a tap on any row, before a picker or another screen opens. While the
    // number is typed, a tap on the account row does no more than this.
    hideKeyboard();
    table->deselectRowAtIndexPath(path, true);
    if (path.row == BankRow) {
        QStringList names;
        for (const BankListData& bank : PayeeDataManager::sharedPayeeDataManager().bankList())
            names << bank.bankName();
        // The picker answers later through ZQPickerViewConfirm; nothing in the form changes until
        // then.
        m_pBankPicker = ZQPickerView::pickerViewWithData(names, this, this);
        m_pBankPicker->setObjectName(u"bankPicker"_s);
    } else if (path.row == AccountRow && showsOwnAccount()) {
        if (auto* d = m_delegate.get())
            d->gotoSelectAccountView(m_nSelectAccountIndex);
    }
}

bool PayeeSettingDetailView::textFieldShouldChangeCharactersInRange(UITextField* field, int, int,
                                                                    const QString& replacement)
{
    // The account field applies the edit itself in changTextFieldValue. Returning false keeps the
    // standard edit from being applied on top; the name field takes the standard edit.
    if (m_pAccountField && field == m_pAccountField) {
        m_pAccountField->changTextFieldValue(replacement);
        return false;
    }
    return true;
}

void PayeeSettingDetailView::ZQToolbarConfirm(ZQToolbar* toolbar)
{
    hideKeyboard();
    // Confirming on the account keyboard also submits the form, while on the name keyboard it just
    // closes it.
    if (toolbar && toolbar->tag() == AccountToolbar)
        clickSureButton();
}

void PayeeSettingDetailView::ZQPickerViewConfirm(ZQPickerView* picker)
{
    // An empty choice, such as from an empty bank list, keeps the bank chosen before.
    if (!picker || picker->currentString().isEmpty())
        return;
    // The bank is set before the reload because the account row picks between own-account label
    // and number field from it.
    setSelectBankName(picker->currentString());
    flashView();
}
