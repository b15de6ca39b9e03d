/*
 * Builds a three-row form with a read-only name, the fixed own-bank name and an account number
 * field, and turns the input into a request body. The field is created once and moved into the
 * cell of the last row when the table asks for it. Typed characters go through the field's own
 * value routine, and txString() is what both the check and the body read. The footer button and
 * the keyboard toolbar both end in clickSureButton, which calls the delegate only when there is a
 * number.
 */
#include "screens/receive/setup/payeesettinginputaccountview.h"

#include "core/records/payeedatamanager.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uifont.h"
#include "screens/receive/receivecommon.h"
#include "widgets/controlfactory.h"
#include "widgets/zqcolorfield.h"
#include "widgets/zqtoolbar.h"

#include <QLabel>

using namespace Qt::StringLiterals;

PayeeSettingInputAccountView::PayeeSettingInputAccountView(const QRect& frame, const QString& name,
                                                           PayeeSettingInputAccountViewDelegate* delegate,
                                                           QWidget* parent)
    : ReceiveFormView(parent), m_delegate(delegate), m_name(name)
{
    setGeometry(frame);
    ReceiveCommon::addBackground(this);

    m_pAccountField = new ZQColorField(this);
    m_pAccountField->setObjectName(u"accountField"_s);
    m_pAccountField->setPlaceholderText(u"请输入银行账号"_s);
    m_pAccountField->setFont(UIFont::systemFontOfSize(15));
    m_pAccountField->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    m_pAccountField->setClearButtonEnabled(true);
    m_pAccountField->setDelegate(this);
    auto* toolbar = new ZQToolbar(this);
    toolbar->setObjectName(u"accountToolbar"_s);
    m_pAccountField->setInputAccessoryView(toolbar);
    // The field's clear button empties the visible text without going through
    // textFieldShouldChangeCharactersInRange, so the stored value would survive and still be sent.
    // The test on txString() limits this to the case where the two disagree.
    connect(m_pAccountField, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty() && !m_pAccountField->txString().isEmpty())
            m_pAccountField->clearTextFieldValue();
    });
    // Kept out of sight until cellForRowAtIndexPath gives it a place; until then it is a direct
    // child of the form with no geometry set.
    m_pAccountField->hide();

    m_pTableView = ReceiveCommon::newFormTable(this, this, this);

    m_pSureButton = ReceiveCommon::addSureFooter(m_pTableView, this, [this] { clickSureButton(); });
    m_pTableView->reloadData();
    m_pTableView->show();
}

PayeeSettingInputAccountView::~PayeeSettingInputAccountView()
{
    // The table calls back into this object as data source and delegate, so it is deleted while
    // these overrides still exist. Left to QWidget's destructor, it would outlive this class's
    // part of the object.
    delete m_pTableView;
    m_pTableView = nullptr;
}

int PayeeSettingInputAccountView::heightForRowAtIndexPath(UITableView*, const IndexPath& path)
{
    return path.row == 1 ? 44 : 50;
}

UITableViewCell* PayeeSettingInputAccountView::cellForRowAtIndexPath(UITableView*, const IndexPath& path)
{
    static const QString titles[] = {u"姓      名:"_s, u"开  户  行:"_s, u"银行账号:"_s};
    auto* cell = new UITableViewCell;
    // Keeps the index inside titles: a row of 5 would be built as row 2, the number row.
    const int row = qBound(0, path.row, 2);
    cell->setBackgroundImage(ReceiveCommon::groupedCellBackground(row, 3));
    const int height = heightForRowAtIndexPath(nullptr, path);
    const QRect content = ReceiveCommon::formValueFrame(height);
    QLabel* title = ReceiveCommon::newFormTitle(titles[row], height, cell);
    title->setObjectName(u"titleLabel_%1"_s.arg(row));
    if (row == 2) {
        cell->setObjectName(u"accountCell"_s);
        m_pAccountField->setParent(cell);
        m_pAccountField->setGeometry(content.adjusted(0, 10, 0, -10));
        // Qt hides a widget when its parent changes, so the field must be shown again after
        // setParent.
        m_pAccountField->show();
        return cell;
    }
    QLabel* value = ReceiveCommon::newRowLabel(row == 0 ? m_name : PayeeDataManager::ownBankName(), content,
                                               UIFont::systemFontOfSize(15), cell);
    value->setObjectName(row == 0 ? u"nameLabel"_s : u"bankLabel"_s);
    cell->setObjectName(row == 0 ? u"nameCell"_s : u"bankCell"_s);
    return cell;
}

void PayeeSettingInputAccountView::didSelectRowAtIndexPath(UITableView* table, const IndexPath& path)
{
    hideKeyboard();
    table->deselectRowAtIndexPath(path, true);
}

void PayeeSettingInputAccountView::clickSureButton()
{
    // Reached from the footer button and from the toolbar. The keyboard is closed first, whether
    // or not the number passes the check.
    hideKeyboard();
    if (m_pAccountField->txString().isEmpty()) {
        ReceiveCommon::showMessage(this, u"请输入银行账号"_s);
        return;
    }
    if (auto* d = m_delegate.get())
        d->confirmButtonEvents();
}

QString PayeeSettingInputAccountView::getSendBody() const
{
    // Reads the same txString() that clickSureButton tested, not the text on display. The method
    // itself checks nothing, so an empty number would go into the body as it is.
    return ReceiveCommon::accountSendBody(PayeeDataManager::ownBankName(), m_name, m_pAccountField->txString());
}

void PayeeSettingInputAccountView::hideKeyboard()
{
    m_pAccountField->resignFirstResponder();
}

bool PayeeSettingInputAccountView::textFieldShouldChangeCharactersInRange(UITextField*, int, int,
                                                                          const QString& replacement)
{
    m_pAccountField->changTextFieldValue(replacement);
    // The line above has already applied the input to the field; returning true would let the
    // field insert the replacement a second time.
    return false;
}

void PayeeSettingInputAccountView::ZQToolbarConfirm(ZQToolbar*)
{
    clickSureButton();
}
