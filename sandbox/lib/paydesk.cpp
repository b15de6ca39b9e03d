/*
 * Serves the payer's side of a transfer, from listing accounts and nearby payees to creating an
 * order, following its state and booking it. Each request passes through asPayer, which either
 * refuses it or hands the handler the customer and session. The steps are tied together by the
 * session: the payee search stores the ids it offered, the duplicate check and the transfer accept
 * only those ids, and the transfer stores the order that the state query and the confirmation then
 * work on. Amounts are counted in fen and times in milliseconds since the epoch.
 */
#include "sandbox/lib/paydesk.h"

#include "sandbox/lib/bankcodes.h"
#include "sandbox/lib/bankcontext.h"
#include "sandbox/lib/coordinatetext.h"
#include "sandbox/lib/masking.h"
#include "sandbox/lib/moneytext.h"
#include "sandbox/lib/securerandom.h"

#include <QCryptographicHash>
#include <QDateTime>

using namespace BankCodes;

namespace {

// At most this many payees in one answer, the nearest; the payer may choose
// exactly those.
constexpr int kMaxOffered = 200;

// Orders keep this hex digest in place of the session id. Ownership is checked by computing it
// again, so a change of hash or encoding would cut open orders off from their sessions.
QString sessionDigest(const QString& sessionId)
{
    return QString::fromLatin1(QCryptographicHash::hash(sessionId.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// First instant of the local day that holds ms, and first instant of the next: 15:30 gives 00:00
// that day and 00:00 the day after. The end is taken from the date and not by adding 24 hours, as
// a day with a clock change is shorter or longer.
std::pair<qint64, qint64> dayOf(qint64 ms)
{
    const QDate d = QDateTime::fromMSecsSinceEpoch(ms).date();
    return {d.startOfDay().toMSecsSinceEpoch(), d.addDays(1).startOfDay().toMSecsSinceEpoch()};
}

// Uses local time as dayOf does, so the date shown agrees with the day a booking is counted under.
QString dateTimeText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Carries no user id; the callers tag it. It answers an order that could not be created and
// booking outcomes that have no message of their own.
BankReply busy()
{
    return BankReply::error(kSystemBusy, QStringLiteral("系统繁忙，请稍后再试"));
}

} // namespace

// The checks run in a fixed order and the first that fails decides the answer. The session comes
// first because the customer is found through it; the refusals after that can be tagged with the
// user id. Handlers read the session from this result but change it through
// m_ctx.sessions->update.
std::variant<PayDesk::Payer, BankReply> PayDesk::payer(const BankCall& call, bool checkDevice) const
{
    const auto h = m_ctx.holderOf(call.sessionId);
    if (!h)
        return BankReply::error(kSessionExpired, QStringLiteral("登录已超时，请重新登录"));
    const Session& s = h->session;
    const CustomerRecord& c = h->customer;
    if (!c.eligible())
        return BankReply::tagged(BankReply::error(kIneligible, QStringLiteral("该客户暂不能使用本服务")), c.userId);
    // Credentials alone do not log in on an unbound device.
    if (!s.loggedIn)
        return BankReply::tagged(BankReply::error(kSessionExpired, QStringLiteral("请先完成设备绑定并重新登录")), c.userId);
    if (call.form.value(QStringLiteral("channelType")) != QLatin1String("8"))
        return BankReply::tagged(BankReply::error(kBadChannel, QStringLiteral("渠道类型错误")), c.userId);
    // The login holds for the device it was made on.
    if (checkDevice && call.form.value(QStringLiteral("deviceID")) != s.deviceId)
        return BankReply::tagged(BankReply::error(kDeviceMismatch, QStringLiteral("设备信息与登录时不符，请重新登录")), c.userId);
    return *h;
}

// Runs handle only when payer accepts the call; otherwise the refusal is returned unchanged. The
// Payer passed in lives in the local p, so a handler must not keep a reference to it after
// returning.
template <typename Handle>
BankReply PayDesk::asPayer(const BankCall& call, bool checkDevice, Handle handle) const
{
    auto p = payer(call, checkDevice);
    if (auto* refused = std::get_if<BankReply>(&p))
        return *refused;
    return handle(std::get<Payer>(p));
}

// The accounts are looked up by the session's customer and not by anything in the form, so a
// request has no way to name someone else's.
BankReply PayDesk::qryPayerAccountList(const BankCall& call)
{
    return asPayer(call, true, [&](const Payer& who) -> BankReply {
        XmlWriter w = XmlWriter::envelope(kOk);
        w.begin(QStringLiteral("accList"));
        for (const AccountRecord& a : m_ctx.customers.accountsOf(who.customer.id)) {
            w.begin(QStringLiteral("Element"));
            w.text(QStringLiteral("accountNum"), a.accountNo);
            w.text(QStringLiteral("alias"), a.alias);
            w.text(QStringLiteral("accountName"), a.holderName);
            w.text(QStringLiteral("openAccBank"), a.openBank);
            w.end();
        }
        w.end();
        return BankReply::tagged(BankReply::envelope(std::move(w)), who.customer.userId);
    });
}

// Passes false for checkDevice, so deviceID is not compared for a balance; session, eligibility,
// login and channel still are.
BankReply PayDesk::qryAccBalance(const BankCall& call)
{
    return asPayer(call, false, [&](const Payer& who) -> BankReply {
        const auto a = m_ctx.customers.account(call.form.value(QStringLiteral("accNum")));
        // Another customer's account gets the same answer as an unknown number, so the reply does
        // not tell the two apart.
        if (!a || a->customerId != who.customer.id)
            return BankReply::tagged(BankReply::error(kAccountUnknown, QStringLiteral("账户不存在")), who.customer.userId);
        const QString currency = call.form.value(QStringLiteral("currType"));
        // An empty currType skips this check; otherwise it has to equal the account's currency
        // exactly.
        if (!currency.isEmpty() && currency != a->currency)
            return BankReply::tagged(BankReply::error(kBadRequest, QStringLiteral("币种无效")), who.customer.userId);
        XmlWriter w = XmlWriter::envelope(kOk);
        w.text(QStringLiteral("balance"), MoneyText::format(a->balanceFen));
        return BankReply::tagged(BankReply::envelope(std::move(w)), who.customer.userId);
    });
}

// The pairing index proposes candidates, nearest first, and the announcement record decides which
// are shown. Each one shown goes into both the answer and the session's offered list, which limits
// whom the payer can pay next. An answer with no payees still replaces that list, so ids from an
// earlier search stop being accepted.
BankReply PayDesk::qryRcvAccountListForPayment(const BankCall& call)
{
    return asPayer(call, true, [&](const Payer& who) -> BankReply {
        const FormBody& f = call.form;
        const auto lon = CoordinateText::parse(f.value(QStringLiteral("longitude")), 180.0);
        const auto lat = CoordinateText::parse(f.value(QStringLiteral("latitude")), 90.0);
        // Only the exact pair 0, 0 is taken as a missing position, and only while the setting does
        // not allow it. A single zero passes, as for a payer on the equator.
        if (!lon || !lat || (!m_ctx.settings.acceptZeroPosition && *lon == 0.0 && *lat == 0.0))
            return BankReply::tagged(BankReply::error(kBadPosition, QStringLiteral("未能获取您的位置，请开启定位服务后重试")),
                                     who.customer.userId);
        // The amount is only checked here. It neither narrows the search nor is remembered;
        // allBankTransfer parses its own.
        const auto amount = MoneyText::parseFen(f.value(QStringLiteral("tranAmt")));
        if (!amount || *amount <= 0)
            return BankReply::tagged(BankReply::error(kBadRequest, QStringLiteral("付款金额无效")), who.customer.userId);

        const qint64 now = m_ctx.clock.nowMs();
        // The current time is given twice: once as the moment the payees' shakes must lie close
        // to, once to leave out expired entries.
        const auto matches = m_ctx.pairing->query(*lat, *lon, now, now);
        QStringList offered;
        XmlWriter w = XmlWriter::envelope(kOk);
        w.begin(QStringLiteral("receiveAccountList"));
        for (const PairingIndex::Match& m : matches) {
            // Counts payees offered, not matches seen, so skipped ones take no place. If 10 of the
            // first 210 matches are stale, the loop still offers 200 and stops at the 211th.
            if (offered.size() >= kMaxOffered)
                break;
            // The index holds only ids, position and times. The account details and its active
            // flag come from the record, which can have changed since the entry was made. An
            // announcement whose expiry equals now has already ended.
            const auto a = m_ctx.receive.announcementById(m.entry.id);
            if (!a || !a->account.active || a->expiresMs <= now)
                continue;
            offered.append(a->reqSeqId);
            w.begin(QStringLiteral("Element"));
            w.text(QStringLiteral("reqSeqID"), a->reqSeqId);
            w.text(QStringLiteral("accountOpenBankName"), a->account.bankName);
            w.text(QStringLiteral("accountNo"), a->account.accountNo);
            w.text(QStringLiteral("accountName"), a->account.accountName);
            w.end();
        }
        w.end();
        // The list the payer now sees replaces the one he saw before.
        m_ctx.sessions->update(call.sessionId, [&](Session& s) { s.offeredReqSeqIds = offered; });
        BankReply r = BankReply::envelope(std::move(w));
        r.outcome += QStringLiteral(" found=%1").arg(offered.size());
        return BankReply::tagged(r, who.customer.userId);
    });
}

// Shows the payer what he has already booked today from the same account to the same payee for the
// same amount. It is information only: allBankTransfer does its own lookup and does not rely on
// this call having been made.
BankReply PayDesk::getDuplicatedOrderAjax(const BankCall& call)
{
    return asPayer(call, true, [&](const Payer& who) -> BankReply {
        const FormBody& f = call.form;
        const QString user = who.customer.userId;
        const QString reqSeq = f.value(QStringLiteral("reqSeqID"));
        if (!who.session.offeredReqSeqIds.contains(reqSeq))
            return BankReply::tagged(BankReply::error(kPayeeGone, QStringLiteral("收款人已失效，请重新摇一摇")), user);
        // The active flag and expiry are not tested at this step; allBankTransfer tests both
        // before it creates an order.
        const auto a = m_ctx.receive.announcement(reqSeq);
        if (!a)
            return BankReply::tagged(BankReply::error(kPayeeGone, QStringLiteral("收款人已失效，请重新摇一摇")), user);
        const QString from = f.value(QStringLiteral("fromAccountNumber"));
        const auto account = m_ctx.customers.account(from);
        if (!account || account->customerId != who.customer.id)
            return BankReply::tagged(BankReply::error(kAccountUnknown, QStringLiteral("付款账户不存在")), user);
        const auto amount = MoneyText::parseFen(f.value(QStringLiteral("transferAmount")));
        if (!amount || *amount <= 0)
            return BankReply::tagged(BankReply::error(kBadRequest, QStringLiteral("付款金额无效")), user);
        const auto [dayStart, dayEnd] = dayOf(m_ctx.clock.nowMs());
        // The payee's account number is taken from the announcement, so the form only has to name
        // the reqSeqID.
        const auto dups = m_ctx.orders.bookedBetween(who.customer.id, from, a->account.accountNo, *amount, dayStart, dayEnd);
        XmlWriter w = XmlWriter::envelope(kOk);
        w.begin(QStringLiteral("duplicatedOrderList"));
        for (const OrderRecord& o : dups) {
            w.begin(QStringLiteral("Element"));
            w.text(QStringLiteral("orderId"), o.orderId);
            w.text(QStringLiteral("tranDate"), dateTimeText(o.bookedMs));
            w.text(QStringLiteral("tranAmt"), MoneyText::format(o.amountFen));
            w.text(QStringLiteral("accountName"), o.payeeAccountName);
            w.text(QStringLiteral("accountNo"), o.payeeAccountNo);
            w.end();
        }
        w.end();
        return BankReply::tagged(BankReply::envelope(std::move(w)), user);
    });
}

// Checks the request against the offered list, the announcement, the payer's account and the
// limits, then creates an order and makes it the session's current one. Booking comes later, in
// allBankTransferConfirm, once the order is Accepted.
BankReply PayDesk::allBankTransfer(const BankCall& call)
{
    return asPayer(call, true, [&](const Payer& who) -> BankReply {
        const FormBody& f = call.form;
        const QString user = who.customer.userId;
        // Read once, so the payee's expiry, the day searched for duplicates, the date in the order
        // id and the answer deadline all refer to the same instant.
        const qint64 now = m_ctx.clock.nowMs();

        // Only a payee this payer was shown, and only while his shake is live.
        const QString reqSeq = f.value(QStringLiteral("reqSeqID"));
        // An id that was not offered becomes an empty result, so it is refused below with the same
        // answer as a payee who is gone.
        const auto a = who.session.offeredReqSeqIds.contains(reqSeq) ? m_ctx.receive.announcement(reqSeq)
                                                                     : std::nullopt;
        if (!a || !a->account.active || a->expiresMs <= now)
            return BankReply::tagged(BankReply::error(kPayeeGone, QStringLiteral("收款人已失效，请重新摇一摇")), user);
        // The form must repeat the account the payer saw. If the announcement's details differ
        // from it, the transfer stops here instead of going to an account he was not shown.
        if (f.value(QStringLiteral("accountNo")) != a->account.accountNo
            || f.value(QStringLiteral("accountName")) != a->account.accountName)
            return BankReply::tagged(BankReply::error(kPayeeMismatch, QStringLiteral("收款人信息不符")), user);
        const QString from = f.value(QStringLiteral("fromAccountNumber"));
        const auto account = m_ctx.customers.account(from);
        if (!account || account->customerId != who.customer.id)
            return BankReply::tagged(BankReply::error(kAccountUnknown, QStringLiteral("付款账户不存在")), user);
        if (a->account.accountNo == account->accountNo)
            return BankReply::tagged(BankReply::error(kSameAccount, QStringLiteral("收款账户不能与付款账户相同")), user);
        const auto amount = MoneyText::parseFen(f.value(QStringLiteral("tranAmt")));
        if (!amount || *amount <= 0)
            return BankReply::tagged(BankReply::error(kBadRequest, QStringLiteral("付款金额无效")), user);
        // The limit itself is allowed: with a limit of 5000000 fen (50000.00 yuan), 5000000 passes
        // and 5000001 is refused.
        if (*amount > m_ctx.settings.transferLimitFen)
            return BankReply::tagged(BankReply::error(kOverLimit, QStringLiteral("超过单笔转账限额%1元")
                                                                      .arg(MoneyText::format(m_ctx.settings.transferLimitFen))),
                                     user);
        // An early refusal only. The balance can still change while the payee decides, so booking
        // has its own Insufficient outcome.
        if (*amount > account->balanceFen)
            return BankReply::tagged(BankReply::error(kInsufficientFunds, QStringLiteral("账户余额不足")), user);
        // Only the exact text "true" skips the lookup. After a kDuplicate answer the client sends
        // the whole request again with it set, and all the other checks run afresh.
        if (f.value(QStringLiteral("duplicateOrderConfirm")) != QLatin1String("true")) {
            const auto [dayStart, dayEnd] = dayOf(now);
            if (!m_ctx.orders.bookedBetween(who.customer.id, from, a->account.accountNo, *amount, dayStart, dayEnd)
                     .isEmpty())
                return BankReply::tagged(BankReply::error(kDuplicate, QStringLiteral("你今天已经提交了完全一样的转账交易")), user);
        }

        // The payee's details are copied from the announcement into the order, so the later steps
        // read them from the order and need no live announcement.
        OrderRecord o;
        // TP, the local date as eight digits, then ten random digits.
        o.orderId = QStringLiteral("TP") + QDateTime::fromMSecsSinceEpoch(now).toString(QStringLiteral("yyyyMMdd"))
            + SecureRandom::digits(10);
        o.announcementId = a->id;
        o.payerCustomerId = who.customer.id;
        o.payerSession = sessionDigest(who.session.id);
        o.payerDeviceId = who.session.deviceId;
        o.fromAccountNo = from;
        o.payeeDeviceId = a->deviceId;
        o.payeeBankCode = a->account.bankCode;
        o.payeeBankName = a->account.bankName;
        o.payeeAccountNo = a->account.accountNo;
        o.payeeAccountName = a->account.accountName;
        o.amountFen = *amount;
        // Widened before the multiplication: as a 32-bit int the product would overflow above
        // 2147483 seconds. A timeout of 120 adds 120000 ms.
        o.expiresMs = now + qint64(m_ctx.settings.orderAnswerTimeoutSeconds) * 1000;
        // From here on the created record is used, not o, since its row id is needed below. If
        // there is none, the session keeps its previous current order.
        const auto created = m_ctx.orders.create(o, now);
        if (!created)
            return BankReply::tagged(busy(), user);
        // Two orders made at once: the one created later (the higher row)
        // ended the other, and stays the session's current order whichever
        // request gets here last.
        m_ctx.sessions->update(call.sessionId, [&](Session& s) {
            // With rows 41 and 42, if the request for 42 updates first, the later one finds 41 >
            // 42 false and leaves 42 in place.
            if (created->id > s.currentOrderRow) {
                s.currentOrderRow = created->id;
                s.currentOrderId = created->orderId;
            }
        });

        XmlWriter w = XmlWriter::envelope(kOk);
        w.text(QStringLiteral("tranAmt"), MoneyText::format(created->amountFen));
        w.text(QStringLiteral("accountName"), created->payeeAccountName);
        w.text(QStringLiteral("accountNo"), created->payeeAccountNo);
        w.text(QStringLiteral("orderId"), created->orderId);
        return BankReply::tagged(BankReply::envelope(std::move(w)), user, created->orderId);
    });
}

// Tells the payer how the payee has answered; it changes neither order nor session, so it can be
// called repeatedly. The payee list is always written but has an element only when the order is
// Accepted.
BankReply PayDesk::qryReceiveConfrimResult(const BankCall& call)
{
    return asPayer(call, true, [&](const Payer& who) -> BankReply {
        const QString user = who.customer.userId;
        // The order is found through the session; the form carries no order id. The digest
        // comparison below then confirms that this session made it.
        const auto o = who.session.currentOrderId.isEmpty() ? std::nullopt
                                                            : m_ctx.orders.byOrderId(who.session.currentOrderId);
        if (!o || o->payerSession != sessionDigest(who.session.id))
            return BankReply::tagged(BankReply::error(kNoOrder, QStringLiteral("没有待确认的付款")), user);
        // The state is worked out for the present moment, not just read from the record. Its
        // number goes to the client as it is, so renumbering the states would change the protocol.
        const int state = o->effectiveState(m_ctx.clock.nowMs());
        XmlWriter w = XmlWriter::envelope(kOk);
        w.text(QStringLiteral("authorizationStatus"), QString::number(state));
        w.begin(QStringLiteral("payeeAccList"));
        if (state == OrderRecord::Accepted) {
            w.begin(QStringLiteral("Element"));
            w.text(QStringLiteral("accountName"), o->payeeAccountName);
            w.text(QStringLiteral("accountNumber"), o->payeeAccountNo);
            w.text(QStringLiteral("tranAmt"), MoneyText::format(o->amountFen));
            w.end();
        }
        w.end();
        BankReply r = BankReply::envelope(std::move(w));
        r.outcome += QStringLiteral(" state=%1").arg(state);
        return BankReply::tagged(r, user, o->orderId);
    });
}

// Works in three steps: the order's state, the withdrawal password, the booking. The state comes
// first so that a password sent for an order that is not Accepted is neither checked nor counted
// as a failure.
BankReply PayDesk::allBankTransferConfirm(const BankCall& call)
{
    return asPayer(call, true, [&](const Payer& who) -> BankReply {
        const QString user = who.customer.userId;
        const qint64 now = m_ctx.clock.nowMs();
        const auto o = who.session.currentOrderId.isEmpty() ? std::nullopt
                                                            : m_ctx.orders.byOrderId(who.session.currentOrderId);
        // Only the session that made the order may book it.
        if (!o || o->payerSession != sessionDigest(who.session.id))
            return BankReply::tagged(BankReply::error(kNoOrder, QStringLiteral("没有待确认的付款")), user);
        const QString id = o->orderId;
        switch (o->effectiveState(now)) {
        case OrderRecord::Accepted: break;
        case OrderRecord::Chosen:
            return BankReply::tagged(BankReply::error(kNotAccepted, QStringLiteral("收款人尚未确认，请稍候")), user, id);
        case OrderRecord::Interrupted:
            return BankReply::tagged(BankReply::error(kOrderExpired, QStringLiteral("付款已超时或已取消")), user, id);
        default:
            return BankReply::tagged(BankReply::error(kOrderChanged, QStringLiteral("付款状态已改变")), user, id);
        }
        // The account is the one stored in the order, so the confirmation cannot switch to a
        // different source account.
        const auto account = m_ctx.customers.account(o->fromAccountNo);
        const auto pin = m_ctx.pin.decryptPin(call.form.value(QStringLiteral("password")));
        // A missing account or a password that cannot be decrypted counts as a failed attempt,
        // just like a wrong one. The order of the tests matters, as verify dereferences both
        // values. Failures are recorded against the order, and a true result means that this
        // payment is cancelled and not merely refused once.
        if (!account || !pin || !PasswordHasher::verify(*pin, account->withdraw)) {
            if (m_ctx.orders.recordWithdrawFailure(id, m_ctx.settings.withdrawMaxFailures, m_ctx.clock.nowMs()))
                return BankReply::tagged(BankReply::error(kWithdrawLocked, QStringLiteral("取款密码错误次数过多，本次付款已取消")), user,
                                         id);
            return BankReply::tagged(BankReply::error(kWithdrawWrong, QStringLiteral("取款密码错误，请重新输入")), user, id);
        }
        // The clock is read again because checking the password takes time. The order can run out
        // in between, so Expired is possible here although the state above was Accepted.
        switch (m_ctx.orders.book(id, m_ctx.ownBankCode, m_ctx.clock.nowMs())) {
        case OrderBook::Outcome::Done: {
            BankReply r = BankReply::ok();
            r.outcome += QStringLiteral(" booked");
            return BankReply::tagged(r, user, id);
        }
        case OrderBook::Outcome::Insufficient:
            return BankReply::tagged(BankReply::error(kInsufficientFunds, QStringLiteral("账户余额不足，付款失败")), user, id);
        case OrderBook::Outcome::Expired:
            return BankReply::tagged(BankReply::error(kOrderExpired, QStringLiteral("付款已超时或已取消")), user, id);
        // Possible even after the state check above, when another request, such as a second
        // confirmation, changes the order in between.
        case OrderBook::Outcome::WrongState:
        case OrderBook::Outcome::Unknown:
            return BankReply::tagged(BankReply::error(kOrderChanged, QStringLiteral("付款状态已改变")), user, id);
        default:
            return BankReply::tagged(busy(), user, id);
        }
    });
}

// Returns one page of the customer's payments for a range of whole local days, both ends included.
BankReply PayDesk::qryPaymentHistory(const BankCall& call)
{
    return asPayer(call, true, [&](const Payer& who) -> BankReply {
        const QString user = who.customer.userId;
        const FormBody& f = call.form;
        const QDate today = QDateTime::fromMSecsSinceEpoch(m_ctx.clock.nowMs()).date();
        QDate end = today;
        // Three months up to and including today: on 15 May the range starts on 16 February.
        QDate start = today.addMonths(-3).addDays(1);
        // One field is enough to leave the defaults. Both dates are then parsed, so a single given
        // date is not completed with a default for the other.
        if (f.has(QStringLiteral("tranStartDate")) || f.has(QStringLiteral("tranEndDate"))) {
            start = QDate::fromString(f.value(QStringLiteral("tranStartDate")), QStringLiteral("yyyy-MM-dd"));
            end = QDate::fromString(f.value(QStringLiteral("tranEndDate")), QStringLiteral("yyyy-MM-dd"));
            // Equal dates are valid and mean one single day.
            if (!start.isValid() || !end.isValid() || start > end)
                return BankReply::tagged(BankReply::error(kBadRequest, QStringLiteral("查询日期无效")), user);
        }
        bool ok = false;
        int page = f.value(QStringLiteral("pageIndex")).toInt(&ok);
        // An unusable page number gives the first page and no error: "abc", "0" and "-2" all
        // become 1. The answer repeats the page really used.
        if (!ok || page < 1)
            page = 1;
        const int size = m_ctx.settings.historyPageSize;
        int total = 0;
        // The upper bound is the start of the day after end; with the start of end itself, that
        // day's payments would be left out. The call also fills total, which is sent as count.
        const auto records = m_ctx.history.page(who.customer.id, start.startOfDay().toMSecsSinceEpoch(),
                                                end.addDays(1).startOfDay().toMSecsSinceEpoch(), page, size, &total);
        XmlWriter w = XmlWriter::envelope(kOk);
        w.begin(QStringLiteral("tranHistoryList"));
        for (const HistoryRecord& r : records) {
            w.begin(QStringLiteral("Element"));
            w.text(QStringLiteral("tranDate"), dateTimeText(r.shownMs));
            w.text(QStringLiteral("tranAmt"), MoneyText::format(r.amountFen));
            w.text(QStringLiteral("userName"), r.payeeName);
            w.text(QStringLiteral("tranState"), r.tranState);
            // Some records have no order id. The element is then left out, so a client has to cope
            // without it.
            if (!r.orderId.isEmpty())
                w.text(QStringLiteral("orderId"), r.orderId);
            w.end();
        }
        w.end();
        w.text(QStringLiteral("pageIndex"), QString::number(page));
        w.text(QStringLiteral("pageSize"), QString::number(size));
        w.text(QStringLiteral("count"), QString::number(total));
        return BankReply::tagged(BankReply::envelope(std::move(w)), user);
    });
}
