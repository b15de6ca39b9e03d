/*
 * Runs the payment entry from loading the payer's accounts to presenting the payees found after a
 * shake. viewDidLoad takes the account list from the shared store or requests it, and answers
 * return through callBackWithConnectID, told apart by connection number. A shake, or a tap on the
 * picture, enters handleSuccessGravity, which checks the amount and sets the view to Searching; a
 * position then leads to the payee query and to showPayees. The view's status gates these steps:
 * position results count only while it is Searching, a new shake only while it is not.
 */
#include "screens/pay/shake/payshakeviewcontroller.h"

#include "core/common/localization.h"
#include "core/common/notificationcenter.h"
#include "core/net/netcontroller.h"
#include "core/net/requestbody.h"
#include "core/store/globaldatamanager.h"
#include "core/tracking/dctrack.h"
#include "platform/ui/uinavigationcontroller.h"
#include "screens/common/screencommon.h"
#include "screens/pay/paycommon.h"
#include "screens/pay/search/paysearchviewcontroller.h"
#include "screens/pay/shake/payshakeview.h"
#include "widgets/zqpickerview.h"

#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
// A text read as a single-precision number the phone's way: its leading
// decimal number (blanks, a sign, digits, a fraction, an exponent), 0 when
// it starts with none; words such as "nan" or "inf" are no number, and a
// value beyond the single range is an infinity.
float singlePrecisionValue(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    const qsizetype start = i;
    auto digits = [&] {
        const qsizetype from = i;
        while (i < n && text.at(i) >= u'0' && text.at(i) <= u'9')
            ++i;
        return i - from;
    };
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    // Digits on both sides of the point are counted together, so ".5" and "5." are numbers while
    // "." or "-" alone has a count of 0 and reads as 0.
    qsizetype mantissa = digits();
    if (i < n && text.at(i) == u'.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return 0;
    // The end is fixed before the exponent is tried and moves on only when the exponent has
    // digits: "12e3" reads as 12000, but "12e" and "12e+" read as 12.
    qsizetype end = i;
    if (i < n && (text.at(i) == u'e' || text.at(i) == u'E')) {
        ++i;
        if (i < n && (text.at(i) == u'+' || text.at(i) == u'-'))
            ++i;
        if (digits() > 0)
            end = i;
    }
    // strtod gets just the part scanned above. Given the whole text it would also accept forms
    // such as "inf" or hexadecimal; here "0x10" stops at the x and reads as 0.
    const QByteArray number = text.mid(start, end - start).toLatin1();
    const double value = std::strtod(number.constData(), nullptr);
    // Converting a double outside the float range is undefined in C++, so such values are turned
    // into an infinity by hand: "1e39" gives plus infinity, "-1e39" minus infinity.
    if (std::isinf(value) || std::fabs(value) > double(std::numeric_limits<float>::max()))
        return value < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    return float(value);
}
} // namespace

PayShakeViewController::PayShakeViewController(UIViewController* homeViewController)
    : m_homeViewController(homeViewController)
{
    setObjectName(u"PayShakeViewController"_s);
}

PayShakeViewController::~PayShakeViewController()
{
    // The observer block added in viewDidLoad captures this, so it has to be gone before the
    // object is.
    NotificationCenter::defaultCenter().removeObserver(this);
}

// The first check that fails decides the message, so a missing account is reported even when the
// amount is empty too.
QString PayShakeViewController::shakeCheckMessage(bool hasAccount, const QString& amount, const QString& balance)
{
    if (!hasAccount)
        return u"付款账户为空"_s;
    if (amount.isEmpty())
        return u"请先输入付款金额"_s;
    // The number is compared, not the text: "0", "0.00" and a text that starts with no number all
    // end in the zero message.
    const float value = singlePrecisionValue(amount);
    if (value == 0.0f)
        return u"付款金额不能为0"_s;
    // An amount equal to the balance passes: "100" against "100" goes on, "100.5" against "100" is
    // stopped. An account whose balance is still empty counts as 0, so a positive amount is
    // refused until the balance has come.
    if (value > singlePrecisionValue(balance))
        return u"付款金额大于账户余额"_s;
    return {};
}

void PayShakeViewController::viewDidLoad()
{
    NotificationCenter::defaultCenter().addObserver(this, PayCommon::kPayAgain,
                                                    [this](const Notification&) { payAgainNotification(); });
    setTitle(u"付款"_s);
    setLeftBarButtonItem(ScreenCommon::newBackButton(this, [this] { backButtonEvents(); }));
    m_bShakeInSelfView = true;
    m_pPayShakeView = new PayShakeView(ScreenCommon::contentFrame(), this, view());
    m_pPayShakeView->setObjectName(u"m_pPayShakeView"_s);
    m_pPayShakeView->show();

    const QVariant stored =
        GlobalDataManager::sharedDataManager().dataDic().value(kGlobalDataManager_QryPayerAccountList);
    // A missing entry, or one of another type that cannot be converted, gives an empty list here,
    // which leads to the account list request below.
    const ZQAccountDataList accounts = stored.value<ZQAccountDataList>();
    if (!accounts.isEmpty()) {
        m_accountArray = accounts;
        m_nCurrentAccountIndex = 0;
        m_currentAccountString = m_accountArray.first()->accountNum();
        m_pPayShakeView->setPayerAccountWithNumber(m_currentAccountString, m_accountArray.first()->alias());
        // Shown as the store has it until the fresh answer comes.
        if (!m_accountArray.first()->balance().isEmpty())
            m_pPayShakeView->setPayerAccountRemainNumber(m_accountArray.first()->balance());
        requestBalance();
    } else {
        requestAccountList();
    }
    shakeDcTrack(u"付款操作首页"_s, PayCommon::trackValues());
}

void PayShakeViewController::viewWillAppear(bool animated)
{
    GravityViewController::viewWillAppear(animated);
    m_bShakeInSelfView = true;
    setGravityDelegate(this);
}

void PayShakeViewController::viewWillDisappear(bool animated)
{
    GravityViewController::viewWillDisappear(animated);
    m_bShakeInSelfView = false;
    setGravityDelegate(nullptr);
}

void PayShakeViewController::takeSamplesIfShown()
{
    if (isOnScreen() && !presentedViewController())
        setGravityDelegate(this);
}

void PayShakeViewController::requestAccountList()
{
    // The samples stop while the list is loading, and callBackWithConnectID takes them back. It
    // also removes the busy cover shown here, whether the request succeeds or not.
    setGravityDelegate(nullptr);
    ScreenCommon::showBusy(view(), u"加载银行账户列表..."_s);
    RequestBody body;
    body.add(u"channelType"_s, u"8"_s).add(u"deviceID"_s, GlobalDataManager::getDeviceId());
    NetController::shareNetController().sendRequestWithID(AccountListConnection, u"qryPayerAccountList"_s,
                                                          body.toString(), this, true);
}

void PayShakeViewController::requestBalance()
{
    setGravityDelegate(nullptr);
    // The row is locked so that the picker cannot be opened while the answer is on its way:
    // callBackWithConnectID writes the balance to whichever account is current at that time.
    m_pPayShakeView->customButtonCanTouch(false);
    RequestBody body;
    body.add(u"channelType"_s, u"8"_s).add(u"accNum"_s, m_currentAccountString).add(u"currType"_s, u"RMB"_s);
    NetController::shareNetController().sendRequestWithID(BalanceConnection, u"qryAccBalance"_s, body.toString(), this,
                                                          true);
}

void PayShakeViewController::selectAccount(int index)
{
    // An index outside the list, as with an empty list, leaves the current account and the view as
    // they are.
    if (index < 0 || index >= m_accountArray.size())
        return;
    m_nCurrentAccountIndex = index;
    const ZQAccountData& account = *m_accountArray.at(index);
    m_currentAccountString = account.accountNum();
    m_pPayShakeView->setPayerAccountWithNumber(account.accountNum(), account.alias());
    // A balance already in the record is shown without a new query. Picking a second account and
    // then going back to the first therefore sends nothing for the first if its balance is known.
    if (!account.balance().isEmpty())
        m_pPayShakeView->setPayerAccountRemainNumber(account.balance());
    else
        requestBalance();
}

void PayShakeViewController::payerAccountButtonEvents()
{
    m_pPayShakeView->hideKeyboard();
    // The rows keep the order of m_accountArray, so the picker's index can go straight to
    // selectAccount.
    QStringList rows;
    for (const auto& account : m_accountArray)
        rows << PayCommon::accountText(account->alias(), account->accountNum());
    // The wheel slides up over the whole application frame, bar included.
    QWidget* host = navigationController() ? navigationController()->view() : view();
    // One picker is kept and filled again at each tap, since the accounts may have changed. The
    // QPointer turns null if the picker is deleted, and then a new one is made.
    if (!m_pAccountPicker) {
        m_pAccountPicker = new ZQPickerView(rows, host);
        m_pAccountPicker->setObjectName(u"accountPicker"_s);
        m_pAccountPicker->setDelegate(this);
    } else {
        m_pAccountPicker->setDataArray(rows);
    }
    m_pAccountPicker->showInView(host);
}

void PayShakeViewController::ZQPickerViewConfirm(ZQPickerView* picker)
{
    if (picker)
        selectAccount(picker->currentIndex());
}

void PayShakeViewController::handleSuccessGravity()
{
    // Shakes are ignored while the screen is not showing and while a search is running, so a
    // second shake cannot replace the checked amount in the middle of a search.
    if (!m_bShakeInSelfView || !m_pPayShakeView || m_pPayShakeView->status() == PayShakeView::Searching)
        return;
    // This must come before the amount is read: the view takes moneyString from the field when
    // editing ends, and hiding the keyboard ends it.
    m_pPayShakeView->hideKeyboard();
    const QString balance = m_accountArray.isEmpty() ? QString()
                                                     : m_accountArray.at(m_nCurrentAccountIndex)->balance();
    const QString message = shakeCheckMessage(!m_accountArray.isEmpty(),
                                              m_pPayShakeView->isEmptyMoneyTextField() ? QString()
                                                                                       : m_pPayShakeView->moneyString(),
                                              balance);
    if (!message.isEmpty()) {
        ScreenCommon::showMessage(view(), message);
        if (!m_accountArray.isEmpty())
            shakeDcTrack(u"付款金额页"_s, PayCommon::trackValues());
        return;
    }
    m_checkedAmount = m_pPayShakeView->moneyString();
    m_checkedAccount = m_currentAccountString;
    // Searching has to be set before the base class goes on, because both location handlers drop a
    // result that arrives in another status.
    m_pPayShakeView->refreshViewWithStatus(PayShakeView::Searching);
    GravityViewController::handleSuccessGravity();
}

void PayShakeViewController::handleLocationSuccess(const Notification& notification)
{
    // Only a search this screen started after the checks: a position found
    // for another screen, or left over from the launch, sends nothing.
    if (!m_bShakeInSelfView || !m_pPayShakeView || m_pPayShakeView->status() != PayShakeView::Searching)
        return;
    const std::optional<QGeoCoordinate> where = PayCommon::coordinateOf(notification.object);
    if (!where) {
        // A result without a usable position is handled as a failure. The status is still
        // Searching here, so the handler's own guard lets it through.
        handleLocationFail();
        return;
    }
    // No more samples are taken until the payee query is answered. The view stays in Searching for
    // that time.
    setGravityDelegate(nullptr);
    NetController::shareNetController().sendRequestWithID(
        PayeeQueryConnection, u"qryRcvAccountListForPayment"_s,
        PayCommon::payeeQueryBody(*where, m_checkedAmount), this, true);
}

void PayShakeViewController::handleLocationFail()
{
    if (!m_bShakeInSelfView || !m_pPayShakeView || m_pPayShakeView->status() != PayShakeView::Searching)
        return;
    m_pPayShakeView->refreshViewWithStatus(PayShakeView::Normal);
    ScreenCommon::showMessage(view(), ZQLocalizedString(u"地理位置失败提示"_s));
}

void PayShakeViewController::callBackWithConnectID(int connectID, const Node& data, int netState)
{
    // Done first for each answer, so the busy cover goes away on the error path as well.
    ScreenCommon::hideBusy(view());
    if (!ScreenCommon::isSuccess(netState, data)) {
        // Without the return to Normal the guard in handleSuccessGravity would refuse each later
        // shake.
        if (connectID == PayeeQueryConnection)
            m_pPayShakeView->refreshViewWithStatus(PayShakeView::Normal);
        // A refused balance query leaves the row usable as a failed one does:
        // the payer may still pick another account.
        if (connectID == BalanceConnection)
            m_pPayShakeView->customButtonCanTouch(true);
        handleErrorCallBack(data);
        takeSamplesIfShown();
        return;
    }
    switch (connectID) {
    case AccountListConnection: {
        const ZQAccountDataList accounts =
            ZQAccountData::getAccountInfoObjects(data.getArrayByString(u"Data/responseBody/accList"_s));
        if (!accounts.isEmpty()) {
            m_accountArray = accounts;
            // With the list in the store, the next time this screen loads it skips the list
            // request and goes straight to the balance.
            GlobalDataManager::sharedDataManager().dataDic().insert(kGlobalDataManager_QryPayerAccountList,
                                                                    QVariant::fromValue(m_accountArray));
            m_nCurrentAccountIndex = 0;
            m_currentAccountString = m_accountArray.first()->accountNum();
            m_pPayShakeView->setPayerAccountWithNumber(m_currentAccountString, m_accountArray.first()->alias());
            requestBalance();
            // The balance query gives the samples back.
            return;
        }
        break;
    }
    case BalanceConnection:
        m_pPayShakeView->showKeyboard();
        m_pPayShakeView->customButtonCanTouch(true);
        if (!m_accountArray.isEmpty()) {
            const QString balance = data.stringByKey(u"Data/responseBody/balance"_s);
            m_accountArray.at(m_nCurrentAccountIndex)->setBalance(balance);
            m_pPayShakeView->setPayerAccountRemainNumber(balance);
        }
        break;
    case PayeeQueryConnection:
        playSuccessAudio();
        showPayees(data);
        break;
    default:
        break;
    }
    takeSamplesIfShown();
}

void PayShakeViewController::showPayees(const Node& data)
{
    auto* search = new PaySearchViewController(this, ZQAccordConditionAccountData::payeesFromAnswer(data),
                                               m_checkedAmount, m_checkedAccount);
    m_pPaySearchViewController = search;
    presentViewController(new UINavigationController(search), true);
    // The view stays in Searching for 100 ms while the list comes up. With this as the timer's
    // context, the call is dropped if the controller is deleted first.
    QTimer::singleShot(100, this, &PayShakeViewController::delayRefresh);
}

void PayShakeViewController::delayRefresh()
{
    if (m_pPayShakeView)
        m_pPayShakeView->refreshViewWithStatus(PayShakeView::Normal);
}

void PayShakeViewController::payAgainNotification()
{
    // The notification can also arrive when nothing is presented, and then nothing happens.
    if (presentedViewController())
        dismissViewControllerAnimated(true);
}

void PayShakeViewController::backButtonEvents()
{
    setGravityDelegate(nullptr);
    // Requests carry this object as their receiver, so the pending ones are dropped before the
    // screen is popped.
    NetController::shareNetController().removeAllRequest();
    if (UINavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

// Defined here because QPointer needs the complete class to hand out its pointer, and the header
// only declares it. The result is null before the first payee answer and after that screen is
// deleted.
PaySearchViewController* PayShakeViewController::paySearchViewController() const
{
    return m_pPaySearchViewController;
}

ZQPickerView* PayShakeViewController::accountPicker() const
{
    return m_pAccountPicker;
}
