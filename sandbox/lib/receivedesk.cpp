/*
 * Answers a payee's requests, which carry a device identifier instead of a login. Each public
 * method hands over to its private answer method and passes the result through a helper that
 * labels the reply with the device, refusals included. Each answer method first runs the signature
 * and device check and stops at its refusal. After that it works through the shared context:
 * accounts and announcements go to the receive store, payment requests to the order book, and a
 * stored announcement is also put into the pairing index. Ownership is judged by comparing the
 * device identifier with the stored one.
 */
#include "sandbox/lib/receivedesk.h"

#include "sandbox/lib/bankcodes.h"
#include "sandbox/lib/bankcontext.h"
#include "sandbox/lib/coordinatetext.h"
#include "sandbox/lib/masking.h"
#include "sandbox/lib/moneytext.h"

using namespace BankCodes;

namespace {

// Rejects control and format characters, such as line breaks or zero-width marks, which would be
// invisible or break up a line of text. An empty string passes, so callers test for emptiness
// themselves.
bool plainText(const QString& s)
{
    for (const QChar c : s)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    return true;
}

// The payee has no login: the log names his device.
BankReply byDevice(BankReply r, const BankCall& call)
{
    const QString device = call.form.value(QStringLiteral("deviceID"));
    // A customer already set in the reply is kept. A 36-character identifier is shortened to its
    // first 20 characters and an ellipsis; one of 20 or fewer stays whole.
    if (r.customer.isEmpty() && !device.isEmpty())
        r.customer = QStringLiteral("device:") + (device.size() > 20 ? device.left(20) + QStringLiteral("…") : device);
    return r;
}

} // namespace

// An empty result means the request may go on. The signature comes first, so the device identifier
// is judged only in a form that passed it; handlers can then use the identifier without testing it
// again.
std::optional<BankReply> ReceiveDesk::checkSigned(const BankCall& call) const
{
    switch (m_ctx.signature->check(call.form)) {
    case SignatureChecker::Result::Ok:
        break;
    case SignatureChecker::Result::BadChannel:
        return BankReply::error(kBadChannel, QStringLiteral("渠道类型错误"));
    case SignatureChecker::Result::Forged:
        return BankReply::error(kSignForged, QStringLiteral("请求签名校验失败"));
    case SignatureChecker::Result::Stale:
        return BankReply::error(kSignStale, QStringLiteral("请求已过期，请重新启动应用后再试"));
    }
    const QString device = call.form.value(QStringLiteral("deviceID"));
    if (device.isEmpty() || device.size() > 128 || !plainText(device))
        return BankReply::error(kBadRequest, QStringLiteral("设备标识无效"));
    return std::nullopt;
}

BankReply ReceiveDesk::qryReceiveAccount(const BankCall& call)
{
    return byDevice(answerQryReceiveAccount(call), call);
}

// A device without an active account is no error: the reply is still a success, with empty fields
// and a record count of 0.
BankReply ReceiveDesk::answerQryReceiveAccount(const BankCall& call)
{
    if (auto refused = checkSigned(call))
        return *refused;
    const QString device = call.form.value(QStringLiteral("deviceID"));
    const auto a = m_ctx.receive.activeFor(device);
    XmlWriter w = XmlWriter::envelope(kOk);
    // No login protects this answer: the holder and number go out masked.
    w.text(QStringLiteral("accountSeqID"), a ? a->seqId : QString());
    w.text(QStringLiteral("accountOpenBankName"), a ? a->bankName : QString());
    w.text(QStringLiteral("accountNo"), a ? Masking::accountNo(a->accountNo) : QString());
    w.text(QStringLiteral("accountName"), a ? Masking::name(a->accountName) : QString());
    w.text(QStringLiteral("recordNum"), a ? QStringLiteral("1") : QStringLiteral("0"));
    return BankReply::envelope(std::move(w));
}

BankReply ReceiveDesk::qryBankList(const BankCall& call)
{
    return byDevice(answerQryBankList(call), call);
}

// The elements keep the order the store returns, so the sort column of the bank table decides how
// the list reads.
BankReply ReceiveDesk::answerQryBankList(const BankCall& call)
{
    if (auto refused = checkSigned(call))
        return *refused;
    XmlWriter w = XmlWriter::envelope(kOk);
    w.begin(QStringLiteral("bankList"));
    for (const BankRecord& b : m_ctx.receive.banks()) {
        w.begin(QStringLiteral("Element"));
        w.text(QStringLiteral("bankCode"), b.code);
        w.text(QStringLiteral("bankName"), b.name);
        w.end();
    }
    w.end();
    return BankReply::envelope(std::move(w));
}

BankReply ReceiveDesk::addOrModifyOrDeleteReceiveAccount(const BankCall& call)
{
    return byDevice(answerAddOrModifyOrDeleteReceiveAccount(call), call);
}

// The flag picks the operation: 0 adds, 1 modifies, 2 deletes. Modify and delete first look up the
// account named by the form; add and modify then share the checks of bank, name and number before
// they part again at the store call.
BankReply ReceiveDesk::answerAddOrModifyOrDeleteReceiveAccount(const BankCall& call)
{
    if (auto refused = checkSigned(call))
        return *refused;
    const FormBody& f = call.form;
    const QString device = f.value(QStringLiteral("deviceID"));
    const QString flag = f.value(QStringLiteral("flag"));
    const qint64 now = m_ctx.clock.nowMs();

    std::optional<ReceiveAccountRecord> existing;
    if (flag == QLatin1String("1") || flag == QLatin1String("2")) {
        // An unknown, an inactive and another device's account get the same refusal, so the reply
        // does not reveal which identifiers exist.
        existing = m_ctx.receive.bySeqId(f.value(QStringLiteral("accountSeqID")));
        // Only the device that registered an account may change it.
        if (!existing || !existing->active || existing->deviceId != device)
            return BankReply::error(kNoReceiveAccount, QStringLiteral("收款账户不存在"));
    } else if (flag != QLatin1String("0")) {
        return BankReply::error(kBadRequest, QStringLiteral("操作类型无效"));
    }

    // Deleting ends here, before the bank and holder fields are looked at, so a delete request
    // need not carry them.
    if (flag == QLatin1String("2")) {
        // Also fails when the account was deactivated between the lookup above and this call,
        // because the store insists on changing an active row.
        if (!m_ctx.receive.deactivate(existing->id, now))
            return BankReply::error(kSystemBusy, QStringLiteral("系统繁忙，请稍后再试"));
        XmlWriter w = XmlWriter::envelope(kOk);
        w.text(QStringLiteral("accountSeqID"), existing->seqId);
        return BankReply::envelope(std::move(w));
    }

    const auto bank = m_ctx.receive.bank(f.value(QStringLiteral("bankCode")));
    // Code and name must both match the stored bank; a code paired with another bank's name is
    // refused.
    if (!bank || bank->name != f.value(QStringLiteral("bankName")))
        return BankReply::error(kBadBank, QStringLiteral("请选择有效的开户行"));
    const QString name = f.value(QStringLiteral("accountName")).trimmed();
    if (name.isEmpty() || name.size() > 40 || !plainText(name))
        return BankReply::error(kBadRequest, QStringLiteral("请输入正确的姓名"));
    QString number = f.value(QStringLiteral("accountNum"));
    // Numbers may be typed in groups: "6222 0000 1111" becomes 12 digits. Length is measured after
    // the spaces are gone, and only ASCII digits count, so full-width digits are refused.
    number.remove(u' ');
    bool digits = number.size() >= 8 && number.size() <= 32;
    for (const QChar c : number)
        digits = digits && c >= u'0' && c <= u'9';
    if (!digits)
        return BankReply::error(kBadRequest, QStringLiteral("请输入正确的银行账号"));
    // Only accounts at the own bank can be looked up here; for other banks the holder's name is
    // taken as entered.
    if (bank->own) {
        // An account at this bank must exist and be held by the named person.
        const auto held = m_ctx.customers.account(number);
        if (!held || held->holderName != name)
            return BankReply::error(kNameMismatch, QStringLiteral("户名与账号不符，请核对"));
    }

    // Bank code and name come from the stored bank record, the number from the form with its
    // spaces removed.
    ReceiveAccountRecord r;
    r.deviceId = device;
    r.bankCode = bank->code;
    r.bankName = bank->name;
    r.accountName = name;
    r.accountNo = number;
    QString seq;
    // A modified account keeps its row and its public identifier, so references to it stay valid.
    // Adding yields a new identifier and retires the device's former active account.
    if (flag == QLatin1String("1")) {
        r.id = existing->id;
        r.seqId = existing->seqId;
        if (!m_ctx.receive.modify(r, now))
            return BankReply::error(kSystemBusy, QStringLiteral("系统繁忙，请稍后再试"));
        seq = existing->seqId;
    } else {
        const auto added = m_ctx.receive.add(r, now);
        if (!added)
            return BankReply::error(kSystemBusy, QStringLiteral("系统繁忙，请稍后再试"));
        seq = added->seqId;
    }
    XmlWriter w = XmlWriter::envelope(kOk);
    w.text(QStringLiteral("accountSeqID"), seq);
    return BankReply::envelope(std::move(w));
}

BankReply ReceiveDesk::sendReceiveRequest(const BankCall& call)
{
    return byDevice(answerSendReceiveRequest(call), call);
}

// Stores an announcement of the device's position for one of its own active accounts, then makes
// it known to the pairing index. The reply returns the announcement's identifier.
BankReply ReceiveDesk::answerSendReceiveRequest(const BankCall& call)
{
    if (auto refused = checkSigned(call))
        return *refused;
    const FormBody& f = call.form;
    const QString device = f.value(QStringLiteral("deviceID"));
    const auto account = m_ctx.receive.bySeqId(f.value(QStringLiteral("accountSeqID")));
    if (!account || !account->active || account->deviceId != device)
        return BankReply::error(kNoReceiveAccount, QStringLiteral("收款账户不存在，请先设置收款账户"));
    const auto lon = CoordinateText::parse(f.value(QStringLiteral("longitude")), 180.0);
    const auto lat = CoordinateText::parse(f.value(QStringLiteral("latitude")), 90.0);
    // A position of exactly 0/0 is refused unless the settings accept it. Only both values
    // together count: longitude 0 with latitude 51.5 is a valid place.
    if (!lon || !lat || (!m_ctx.settings.acceptZeroPosition && *lon == 0.0 && *lat == 0.0))
        return BankReply::error(kBadPosition, QStringLiteral("未能获取您的位置，请开启定位服务后重试"));
    const qint64 now = m_ctx.clock.nowMs();
    // The lifetime is widened to 64 bits before the multiplication, so a large number of seconds
    // cannot overflow an int. 60 seconds become 60000 ms.
    const auto a = m_ctx.receive.announce(*account, *lat, *lon, now, qint64(m_ctx.settings.announcementTtlSeconds) * 1000);
    if (!a)
        return BankReply::error(kSystemBusy, QStringLiteral("系统繁忙，请稍后再试"));
    // Comes after the store has succeeded, since the index entry needs the row id given by the
    // database, and a failed write must leave no entry behind.
    m_ctx.pairing->insert({a->id, account->id, a->latitude, a->longitude, a->createdMs, a->expiresMs});
    XmlWriter w = XmlWriter::envelope(kOk);
    w.text(QStringLiteral("reqSeqID"), a->reqSeqId);
    BankReply r = BankReply::envelope(std::move(w));
    r.order = a->reqSeqId;
    return r;
}

BankReply ReceiveDesk::qryReceiveStateResult(const BankCall& call)
{
    return byDevice(answerQryReceiveStateResult(call), call);
}

// Lists the orders addressed to this device within a time window that ends now. No orders gives a
// success with an empty list.
BankReply ReceiveDesk::answerQryReceiveStateResult(const BankCall& call)
{
    if (auto refused = checkSigned(call))
        return *refused;
    const QString device = call.form.value(QStringLiteral("deviceID"));
    const qint64 now = m_ctx.clock.nowMs();
    // With a window of 600 seconds the lower bound is now minus 600000 ms.
    const QList<OrderRecord> orders = m_ctx.orders.forPayee(device, now - qint64(m_ctx.settings.payeeListSeconds) * 1000);
    XmlWriter w = XmlWriter::envelope(kOk);
    w.begin(QStringLiteral("payeeStateList"));
    for (const OrderRecord& o : orders) {
        w.begin(QStringLiteral("Element"));
        w.text(QStringLiteral("payerName"), Masking::name(o.payerName));
        w.text(QStringLiteral("orderId"), o.orderId);
        w.text(QStringLiteral("tranAmt"), MoneyText::format(o.amountFen));
        // The state is worked out for the same instant as the window, so all entries of one reply
        // are judged by one clock reading.
        w.text(QStringLiteral("paymentState"), QString::number(o.effectiveState(now)));
        w.end();
    }
    w.end();
    return BankReply::envelope(std::move(w));
}

BankReply ReceiveDesk::enterReceiveStateResult(const BankCall& call)
{
    return byDevice(answerEnterReceiveStateResult(call), call);
}

// Passes the payee's answer to a payment request on to the order book. Status 2 is handed over as
// true and 3 as false; other values are refused before the book is touched. The device goes along
// with the order identifier, so the book can tell whose answer it is.
BankReply ReceiveDesk::answerEnterReceiveStateResult(const BankCall& call)
{
    if (auto refused = checkSigned(call))
        return *refused;
    const FormBody& f = call.form;
    const QString status = f.value(QStringLiteral("status"));
    const QString orderId = f.value(QStringLiteral("orderID"));
    if (status != QLatin1String("2") && status != QLatin1String("3"))
        return BankReply::error(kBadRequest, QStringLiteral("操作类型无效"));
    const OrderBook::Outcome out =
        m_ctx.orders.answer(orderId, f.value(QStringLiteral("deviceID")), status == QLatin1String("2"),
                            m_ctx.clock.nowMs(), qint64(m_ctx.settings.orderConfirmTimeoutSeconds) * 1000);
    BankReply r;
    // Each known outcome has its own error code, so the client can tell a late answer from one to
    // an order whose state has moved on. Outcomes not named here are reported as a busy system.
    switch (out) {
    case OrderBook::Outcome::Done: r = BankReply::ok(); break;
    case OrderBook::Outcome::Unknown: r = BankReply::error(kOrderUnknown, QStringLiteral("付款请求不存在")); break;
    case OrderBook::Outcome::Expired: r = BankReply::error(kOrderExpired, QStringLiteral("付款请求已超时")); break;
    case OrderBook::Outcome::WrongState:
        r = BankReply::error(kOrderChanged, QStringLiteral("付款请求状态已改变"));
        break;
    default: r = BankReply::error(kSystemBusy, QStringLiteral("系统繁忙，请稍后再试")); break;
    }
    // Set for the book's refusals too, so the reply names the order whatever the outcome.
    r.order = orderId;
    return r;
}
