/*
 * Lays out a payment for checking, takes the withdrawal password and keeps the clock while the
 * payee decides. The constructor builds the table and then starts both timers; their ticks go
 * through m_delegate, which decides about timeouts and server queries. The poll tick and the
 * delegate share m_bCanCallRequest, so no new query is asked for while one is open.
 * refreshPayeeLabel ends the waiting state by filling in the payee and enabling the button, whose
 * tap goes back to the delegate.
 */
#include "screens/pay/detail/paydetailview.h"

#include "core/format/formathelpers.h"
#include "core/store/globaldatamanager.h"
#include "platform/ui/phonescreen.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uifont.h"
#include "screens/common/screencommon.h"
#include "screens/pay/detail/paypasswordfield.h"
#include "widgets/controlfactory.h"
#include "widgets/zqtoolbar.h"

#include <QLabel>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
// DetailRows is the row count, 5, and also sizes the rows array in cellForRowAtIndexPath, whose
// entries must keep this order.
enum DetailRow { PayerRow, PayeeRow, BankRow, PayeeAccountRow, AmountRow, DetailRows };
constexpr int kDetailRowHeight = 44;
constexpr int kPasswordRowHeight = 50;
constexpr int kTickMs = 1000;

// One flag for the whole process, read only when a timer starts. It must be set before a
// PayDetailView is built, because the constructor starts both timers.
bool& manualTicks()
{
    static bool manual = false;
    return manual;
}
} // namespace

PayDetailView::PayDetailView(const QRect& frame, PayDetailViewDelegate* delegate, const QString& moneyString,
                             const QString& payerAccount, const QString& payee, const QString& payeeAccount,
                             const QString& openBank, QWidget* parent)
    : QWidget(parent)
    , m_delegate(delegate)
    , m_moneyString(moneyString)
    , m_payerAccount(payerAccount)
    , m_payee(payee)
    , m_payeeAccount(payeeAccount)
    , m_openBank(openBank)
{
    setGeometry(frame);
    ScreenCommon::addBackground(this);

    m_pPasswordField = new PayPasswordField(this);
    m_pPasswordField->setObjectName(u"passwordTextField"_s);
    m_pPasswordField->setTag(kPasswordTag);
    m_pPasswordField->setPlaceholderText(u"请输入取款密码"_s);
    m_pPasswordField->setDelegate(this);
    auto* toolbar = new ZQToolbar(this);
    toolbar->setObjectName(u"passwordToolbar"_s);
    m_pPasswordField->setInputAccessoryView(toolbar);
    m_pPasswordField->hide();

    m_pTableView = ScreenCommon::newFormTable(this, this, this);
    m_pConfirmButton =
        ScreenCommon::addFooterButton(m_pTableView, u"待收款人确认，请稍候..."_s, this, [this] {
            hideKeyboard();
            if (PayDetailViewDelegate* d = m_delegate.get())
                d->confirmButtonEvents();
        });
    m_pConfirmButton->setObjectName(u"confirmButton"_s);
    m_pConfirmButton->setEnabled(false);
    // The waiting title reads as not yet usable.
    m_pConfirmButton->setTitleColor(QColor(255, 255, 255, 150), UIButton::State::Disabled);
    QWidget* footer = m_pConfirmButton->parentWidget();
    const QRect buttonFrame = m_pConfirmButton->geometry();
    // QRect::bottom() is y + height - 1, hence the + 1. A button at y 10 with height 40 has bottom
    // 49, so the hint starts at 58, its own bottom is 77 and the footer becomes 88 high.
    m_pTipsLabel = newLabelWithText(u"收款人已确认，请仔细核对后再付款"_s,
                                    QRect(buttonFrame.x(), buttonFrame.bottom() + 1 + 8, buttonFrame.width(), 20),
                                    UIFont::systemFontOfSize(13), ScreenCommon::darkGrey(), footer);
    m_pTipsLabel->setObjectName(u"tipsLabel"_s);
    m_pTipsLabel->setAlignment(Qt::AlignCenter);
    m_pTipsLabel->hide();
    footer->resize(PhoneScreen::kWidth, m_pTipsLabel->geometry().bottom() + 1 + 10);
    m_pTableView->reloadData();
    m_pTableView->show();

    // Comes last, because ticks use the finished view. Even the zero interval fires only from the
    // event loop, so the controller has stored its pointer to this view before the first tick
    // reaches it.
    initMainTimer();
    initTimer();
}

PayDetailView::~PayDetailView()
{
    releaseMainTimer();
    releaseTimer();
    // The table asks this view for rows until it goes; it goes first.
    delete m_pTableView;
    m_pTableView = nullptr;
}

// ---- timers ----

void PayDetailView::setManualTicksForTesting(bool manual)
{
    manualTicks() = manual;
}

// Replaces whatever timer is held, so starting twice leaves one timer. In manual mode no QTimer is
// made, while the caller's running flag still lets direct ticks through.
void PayDetailView::startTimer(std::unique_ptr<QTimer>& timer, void (PayDetailView::*tick)())
{
    timer.reset();
    if (manualTicks())
        return;
    timer = std::make_unique<QTimer>();
    // The first tick at once, then one a second.
    timer->setInterval(0);
    QTimer* t = timer.get();
    connect(t, &QTimer::timeout, this, [this, t, tick] {
        // The interval changes before the tick, because the tick may destroy this very timer:
        // mainTimerMethod releases it on a timeout. Nothing may touch t after the tick.
        t->setInterval(kTickMs);
        (this->*tick)();
    });
    t->start();
}

void PayDetailView::initMainTimer()
{
    m_bMainTimerRunning = true;
    startTimer(m_pMainTimer, &PayDetailView::mainTimerTick);
}

void PayDetailView::releaseMainTimer()
{
    m_bMainTimerRunning = false;
    m_pMainTimer.reset();
}

void PayDetailView::initTimer()
{
    m_bTimerRunning = true;
    startTimer(m_pTimer, &PayDetailView::timerTick);
}

void PayDetailView::releaseTimer()
{
    m_bTimerRunning = false;
    m_pTimer.reset();
}

void PayDetailView::mainTimerTick()
{
    if (!m_bMainTimerRunning)
        return;
    if (PayDetailViewDelegate* d = m_delegate.get())
        d->mainTimerMethod();
}

void PayDetailView::timerTick()
{
    if (!m_bTimerRunning)
        return;
    // Counts on while a query is open, so a slow answer does not add a full interval. With an
    // interval of 5 the fifth tick asks; if the answer takes 7 ticks, the count stands at 7 and
    // the next tick asks at once.
    ++m_nPollCount;
    if (m_nPollCount >= GlobalDataManager::getClientEveryTime() && m_bCanCallRequest) {
        m_nPollCount = 0;
        if (PayDetailViewDelegate* d = m_delegate.get())
            d->requestQryReceiveStateResult();
    }
}

// ---- password and payee ----

bool PayDetailView::isEmptyPasswordTextField() const
{
    return m_pPasswordField->text().isEmpty();
}

bool PayDetailView::isErrorPasswordLength() const
{
    return m_pPasswordField->text().size() < PayPasswordField::kLength;
}

QString PayDetailView::getPassword() const
{
    return m_pPasswordField->text();
}

void PayDetailView::clearPassword()
{
    m_pPasswordField->clear();
}

void PayDetailView::refreshPayeeLabel(const QString& payee, const QString& account)
{
    // The values are stored as well as shown, so a row built later carries the confirmed payee.
    // The labels are QPointers and read null when their cell is not built yet or already
    // destroyed.
    m_payee = payee;
    m_payeeAccount = account;
    if (m_pPayeeLabel)
        m_pPayeeLabel->setText(payee);
    if (m_pPayeeAccountLabel)
        m_pPayeeAccountLabel->setText(account);
    m_pConfirmButton->setTitle(u"确认付款"_s);
    m_pConfirmButton->setEnabled(true);
}

void PayDetailView::isShowTipsLabel(bool show)
{
    m_pTipsLabel->setVisible(show);
}

// Undoes textFieldDidBeginEditing. Return, the toolbar, a row tap and the confirm button all come
// here, so the table does not stay shifted.
void PayDetailView::hideKeyboard()
{
    m_pPasswordField->resignFirstResponder();
    m_pTableView->move(0, 0);
}

// ---- table ----

int PayDetailView::numberOfRowsInSection(UITableView*, int section)
{
    return section == 0 ? DetailRows : 1;
}

int PayDetailView::heightForRowAtIndexPath(UITableView*, const IndexPath& path)
{
    return path.section == 0 ? kDetailRowHeight : kPasswordRowHeight;
}

UITableViewCell* PayDetailView::cellForRowAtIndexPath(UITableView*, const IndexPath& path)
{
    auto* cell = new UITableViewCell;
    const int height = heightForRowAtIndexPath(nullptr, path);
    if (path.section == 1) {
        cell->setObjectName(u"passwordCell"_s);
        cell->setBackgroundImage(ScreenCommon::groupedCellBackground(0, 1));
        ScreenCommon::newFormTitle(u"取款密码:"_s, height, cell);
        // The one field is moved into the cell rather than made anew, which keeps its text,
        // delegate and toolbar. In Qt setParent hides a widget, so show() has to follow.
        m_pPasswordField->setParent(cell);
        m_pPasswordField->setGeometry(ScreenCommon::formValueFrame(height).adjusted(0, 10, 0, -10));
        m_pPasswordField->show();
        return cell;
    }
    cell->setBackgroundImage(ScreenCommon::groupedCellBackground(path.row, DetailRows));
    struct Row { const char16_t* title; QString value; const char16_t* name; };
    const Row rows[DetailRows] = {
        {u"付款账户:", omitCardNumberFromCardNumber(m_payerAccount), u"payerAccountLabel"},
        {u"收  款  人:", m_payee, u"payeeLabel"},
        {u"开  户  行:", m_openBank, u"openBankLabel"},
        {u"收款账号:", m_payeeAccount, u"payeeAccountLabel"},
        {u"金       额:", u"%1元"_s.arg(m_moneyString), u"moneyLabel"},
    };
    // A row outside 0 to 4 gets a cell with a background and no labels.
    if (path.row < 0 || path.row >= DetailRows)
        return cell;
    const Row& row = rows[path.row];
    ScreenCommon::newFormTitle(QString::fromUtf16(row.title), height, cell);
    QLabel* value = ScreenCommon::newRowLabel(row.value, ScreenCommon::formValueFrame(height),
                                              UIFont::systemFontOfSize(15), cell);
    value->setObjectName(QString::fromUtf16(row.name));
    // Only these two values change when the payee accepts, so only their labels are remembered for
    // refreshPayeeLabel.
    if (path.row == PayeeRow)
        m_pPayeeLabel = value;
    else if (path.row == PayeeAccountRow)
        m_pPayeeAccountLabel = value;
    return cell;
}

void PayDetailView::didSelectRowAtIndexPath(UITableView* table, const IndexPath& path)
{
    table->deselectRowAtIndexPath(path, true);
    hideKeyboard();
}

bool PayDetailView::textFieldShouldChangeCharactersInRange(UITextField* field, int, int, const QString& replacement)
{
    // Decided from the present length and the new text alone; the edited range is not passed on.
    return PayPasswordField::shouldChange(int(field->text().size()), replacement);
}

void PayDetailView::textFieldDidBeginEditing(UITextField*)
{
    // The keyboard covers the lower half: the rows move up out of its way.
    m_pTableView->move(0, -kEditingScroll);
}

bool PayDetailView::textFieldShouldReturn(UITextField*)
{
    hideKeyboard();
    return true;
}
