#include "screens/receive/setup/payeesettinginputaccountview.h"

#include "core/net/requestbody.h"
#include "core/records/payeedatamanager.h"
#include "platform/ui/phonescreen.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uifont.h"
#include "platform/ui/uiimageview.h"
#include "screens/receive/receivecommon.h"
#include "widgets/controlfactory.h"
#include "widgets/imagescale.h"
#include "widgets/zqcolorfield.h"
#include "widgets/zqtoolbar.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace {
constexpr int kLabelX = 10;
constexpr int kLabelWidth = 80;
constexpr int kContentX = 92;
constexpr int kContentWidth = 200;
} // namespace

PayeeSettingInputAccountView::PayeeSettingInputAccountView(const QRect& frame, const QString& name,
                                                           PayeeSettingInputAccountViewDelegate* delegate,
                                                           QWidget* parent)
    : QWidget(parent), m_delegate(delegate), m_name(name)
{
    setGeometry(frame);
    newImageViewWithImage(UIImage::imageNamed(u"common_img_bg.png"_s), rect(), this)
        ->setObjectName(u"backgroundImage"_s);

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
    connect(m_pAccountField, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty() && !m_pAccountField->txString().isEmpty())
            m_pAccountField->clearTextFieldValue();
    });
    m_pAccountField->hide();

    m_pTableView = new UITableView(this);
    m_pTableView->setObjectName(u"m_pTableView"_s);
    m_pTableView->setGeometry(rect());
    m_pTableView->setRowInset(5, 5);
    m_pTableView->setDataSource(this);
    m_pTableView->setDelegate(this);

    auto* footer = new QWidget;
    footer->setObjectName(u"footerView"_s);
    footer->resize(PhoneScreen::kWidth, 80);
    const UIImage buttonImage = UIImage::imageNamed(u"common_btn_bigRoundedRect.png"_s);
    const QSize size = buttonImage.isNull() ? QSize(310, 45) : buttonImage.size();
    m_pSureButton = newButtonWithImage(buttonImage, UIImage(),
                                       QRect((PhoneScreen::kWidth - size.width()) / 2, 20, size.width(), size.height()),
                                       u"确定"_s, QColor(Qt::white), QColor(Qt::gray), UIFont::boldSystemFontOfSize(16),
                                       this, [this] { clickSureButton(); }, QPointF(0, -1), footer);
    m_pSureButton->setObjectName(u"m_pSureButton"_s);
    m_pTableView->setTableFooterView(footer);
    m_pTableView->reloadData();
    m_pTableView->show();
}

PayeeSettingInputAccountView::~PayeeSettingInputAccountView()
{
    delete m_pTableView;
    m_pTableView = nullptr;
}

int PayeeSettingInputAccountView::heightForRowAtIndexPath(UITableView*, const IndexPath& path)
{
    return path.row == 1 ? 44 : 50;
}

UITableViewCell* PayeeSettingInputAccountView::cellForRowAtIndexPath(UITableView*, const IndexPath& path)
{
    static const QString pictures[] = {u"common_cell_tableViewCell_Top.png"_s,
                                       u"common_cell_tableViewCell_LeftAndRight.png"_s,
                                       u"common_cell_tableViewCell_Bottom.png"_s};
    static const QString titles[] = {u"姓      名:"_s, u"开  户  行:"_s, u"银行账号:"_s};
    auto* cell = new UITableViewCell;
    const int row = qBound(0, path.row, 2);
    cell->setBackgroundImage(imageScaleNamed(pictures[row], QMarginsF(15, 22, 15, 22)));
    const int height = heightForRowAtIndexPath(nullptr, path);
    const QRect content(kContentX, 0, kContentWidth, height);
    QLabel* title = newLabelWithText(titles[row], QRect(kLabelX, 0, kLabelWidth, height),
                                     UIFont::systemFontOfSize(15), ReceiveCommon::darkGrey(), cell);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    title->setObjectName(u"titleLabel_%1"_s.arg(row));
    if (row == 2) {
        cell->setObjectName(u"accountCell"_s);
        m_pAccountField->setParent(cell);
        m_pAccountField->setGeometry(content.adjusted(0, 10, 0, -10));
        m_pAccountField->show();
        return cell;
    }
    QLabel* value = newLabelWithText(row == 0 ? m_name : PayeeDataManager::ownBankName(), content,
                                     UIFont::systemFontOfSize(15), ReceiveCommon::darkGrey(), cell);
    value->setAttribute(Qt::WA_TransparentForMouseEvents);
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
    PayeeDataManager& manager = PayeeDataManager::sharedPayeeDataManager();
    RequestBody body(RequestBody::Lead::Ampersand);
    body.append(ReceiveCommon::signedPrefix());
    body.add(u"bankCode"_s, manager.getBankCodeByName(PayeeDataManager::ownBankName()));
    body.add(u"bankName"_s, PayeeDataManager::ownBankName());
    body.add(u"accountName"_s, m_name);
    body.add(u"accountNum"_s, m_pAccountField->txString());
    if (manager.curPayeeAccountType() == 1 && manager.hasCurrentAccountSeqID()) {
        body.add(u"flag"_s, u"1"_s);
        body.add(u"accountSeqID"_s, manager.curPayeeAccountData()->accountSeqID());
    } else {
        body.add(u"flag"_s, u"0"_s);
    }
    return body.toString();
}

void PayeeSettingInputAccountView::hideKeyboard()
{
    m_pAccountField->resignFirstResponder();
}

bool PayeeSettingInputAccountView::textFieldShouldChangeCharactersInRange(UITextField*, int, int,
                                                                          const QString& replacement)
{
    m_pAccountField->changTextFieldValue(replacement);
    return false;
}

bool PayeeSettingInputAccountView::textFieldShouldReturn(UITextField*)
{
    hideKeyboard();
    return true;
}

void PayeeSettingInputAccountView::ZQToolbarConfirm(ZQToolbar*)
{
    clickSureButton();
}

void PayeeSettingInputAccountView::ZQToolbarCancel(ZQToolbar*)
{
    hideKeyboard();
}
