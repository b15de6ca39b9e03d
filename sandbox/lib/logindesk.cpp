/*
 * Takes a customer from the picture code through the password to a logged-in session, and out
 * again. getVcode stores a code in the session and newLogin2 uses it up, checks the password and
 * opens a fresh session. That session is logged in at once for an eligible customer on a bound
 * device; otherwise sendSmsOTP and verifyOTP must bind the device first. All steps share the
 * session store and change a session through its update callback, addressed by identifier.
 */
#include "sandbox/lib/logindesk.h"

#include "sandbox/lib/bankcodes.h"
#include "sandbox/lib/bankcontext.h"
#include "sandbox/lib/masking.h"
#include "sandbox/lib/securerandom.h"
#include "sandbox/lib/vcodeimage.h"

#include <QCryptographicHash>

using namespace BankCodes;

namespace {

// The session keeps this digest and its salt instead of the code itself; verifyOTP repeats the
// calculation on what was typed.
QByteArray otpDigest(const QByteArray& salt, const QString& code)
{
    return QCryptographicHash::hash(QByteArray(salt + code.toUtf8()), QCryptographicHash::Sha256);
}

// The common answer of the calls below when the session leads to no customer.
BankReply sessionExpired()
{
    return BankReply::error(kSessionExpired, QStringLiteral("登录已超时，请重新登录"));
}

} // namespace

// A new picture replaces the code of the last one, so only the newest picture of a session can be
// answered.
BankReply LoginDesk::getVcode(const BankCall& call)
{
    const QString code = VcodeImage::randomCode();
    BankReply r;
    QString id = call.sessionId;
    // update fails for an unknown or missing session. A new one is then created and its identifier
    // sent to the client, which needs it to log in against this picture.
    if (!m_ctx.sessions->update(id, [&](Session& s) { s.vcode = code; })) {
        Session s = m_ctx.sessions->create();
        id = s.id;
        // s is a local value, so the code is written through update to reach the stored session.
        m_ctx.sessions->update(id, [&](Session& live) { live.vcode = code; });
        r.setSessionId = id;
    }
    {
        const QMutexLocker lock(&m_latestLock);
        m_latestVcodeSession = id;
    }
    r.body = VcodeImage::renderPng(code);
    r.contentType = QByteArrayLiteral("image/png");
    r.outcome = QStringLiteral("picture");
    return r;
}

// Reads the code without using it up. The result is empty for an unknown session and after a login
// attempt has taken the code.
QString LoginDesk::peekVcode(const QString& sessionId)
{
    const auto s = m_ctx.sessions->get(sessionId);
    return s ? s->vcode : QString();
}

QString LoginDesk::peekLatestVcode()
{
    QString id;
    {
        // The lock covers just the copy of the identifier and is released before the session store
        // is asked, so the two are not held together.
        const QMutexLocker lock(&m_latestLock);
        id = m_latestVcodeSession;
    }
    return id.isEmpty() ? QString() : peekVcode(id);
}

// Empty when the session has no customer.
QString LoginDesk::mobileOfSession(const QString& sessionId)
{
    const auto h = m_ctx.holderOf(sessionId);
    return h ? h->customer.mobile : QString();
}

// Checks run from cheap to costly: channel, picture code, required fields, lock, password. A
// failure up to the lock check does not count against the account.
BankReply LoginDesk::newLogin2(const BankCall& call)
{
    const FormBody& f = call.form;
    // Stands before the picture code is taken, so a call with a wrong channel does not use it up.
    if (f.value(QStringLiteral("channelType")) != QLatin1String("8"))
        return BankReply::error(kBadChannel, QStringLiteral("渠道类型错误"));
    const QString userId = f.value(QStringLiteral("userId")).trimmed();
    const QString typedCode = f.value(QStringLiteral("vCode")).trimmed();
    const QString deviceId = f.value(QStringLiteral("deviceID"));

    // A picture code serves one attempt, right or wrong.
    QString expected;
    const bool hasSession = m_ctx.sessions->update(call.sessionId, [&](Session& s) {
        expected = s.vcode;
        s.vcode.clear();
    });
    BankReply r;
    r.customer = userId;
    // An empty expected code means that no picture was fetched or its code is spent. Without that
    // test an empty input would match it. Letter case is ignored: "ab3d" passes for "AB3D".
    if (!hasSession || expected.isEmpty() || expected.compare(typedCode, Qt::CaseInsensitive) != 0)
        return BankReply::tagged(BankReply::error(kVcodeWrong, QStringLiteral("验证码错误，请重新输入")), userId);
    if (userId.isEmpty() || deviceId.isEmpty())
        return BankReply::tagged(BankReply::error(kBadRequest, QStringLiteral("请输入用户名和密码")), userId);

    const qint64 now = m_ctx.clock.nowMs();
    const auto customer = m_ctx.customers.byUserId(userId);
    const auto password = m_ctx.pin.decryptPin(f.value(QStringLiteral("rsaPin")));
    // While the lock lasts even the right password is refused, and it is not checked. The lock
    // ends once now reaches lockedUntilMs.
    if (customer && customer->lockedUntilMs > now)
        return BankReply::tagged(BankReply::error(kLocked, QStringLiteral("密码错误次数过多，账户已锁定，请稍后再试")), userId);
    bool passwordOk = false;
    if (customer && password) {
        passwordOk = PasswordHasher::verify(*password, customer->password);
    } else if (password) {
        // Same work for an unknown user, so timing does not tell names apart.
        PasswordHasher::derive(*password, QByteArrayLiteral("0123456789abcdef"), m_ctx.settings.passwordHashIterations);
    }
    // A password that could not be decrypted counts as a wrong one. An unknown user gets the same
    // answer as a wrong password, with nothing to record.
    if (!customer || !passwordOk) {
        // A true result selects the locked message for this very attempt. The lock's end is in
        // milliseconds: 600 seconds give now + 600000. The widening to qint64 comes before the
        // multiplication, so it cannot overflow an int.
        if (customer
            && m_ctx.customers.recordLoginFailure(customer->id, m_ctx.settings.loginMaxFailures,
                                                  now + qint64(m_ctx.settings.loginLockSeconds) * 1000)) {
            r = BankReply::error(kLocked, QStringLiteral("密码错误次数过多，账户已锁定，请稍后再试"));
        } else {
            r = BankReply::error(kPasswordWrong, QStringLiteral("用户名或密码错误"));
        }
        r.customer = userId;
        return r;
    }
    // Failures before a correct password no longer count towards the lock.
    m_ctx.customers.resetLoginFailures(customer->id);

    const bool bound = m_ctx.customers.isBound(customer->id, deviceId);
    // A fresh session identifier once the credentials pass.
    Session fresh = m_ctx.sessions->create();
    // The customer is attached even when the device is unbound, because the SMS steps need to know
    // whose session it is; loggedIn stays false until verifyOTP sets it.
    m_ctx.sessions->update(fresh.id, [&](Session& s) {
        s.customerId = customer->id;
        s.userId = customer->userId;
        s.deviceId = deviceId;
        s.loggedIn = bound && customer->eligible();
    });
    // The identifier used before the password check stops working, and the client goes on with the
    // fresh one sent in setSessionId.
    m_ctx.sessions->remove(call.sessionId);

    XmlWriter w = XmlWriter::envelope(kOk);
    w.text(QStringLiteral("isBind"), bound ? QStringLiteral("1") : QStringLiteral("0"));
    w.text(QStringLiteral("isBank"), customer->isBank);
    w.text(QStringLiteral("isTolmarUser"), customer->isTolmar);
    r = BankReply::envelope(std::move(w));
    r.setSessionId = fresh.id;
    r.customer = userId;
    return r;
}

// Answers from the customer record found through the session, not from anything the client sends.
BankReply LoginDesk::queryUserInfo(const BankCall& call)
{
    const auto h = m_ctx.holderOf(call.sessionId);
    if (!h)
        return sessionExpired();
    const CustomerRecord& c = h->customer;
    XmlWriter w = XmlWriter::envelope(kOk);
    w.text(QStringLiteral("username"), c.name);
    w.text(QStringLiteral("userType"), c.userType);
    w.text(QStringLiteral("isSetTool"), c.isSetTool);
    w.text(QStringLiteral("partyNo"), c.partyNo);
    BankReply r = BankReply::envelope(std::move(w));
    r.customer = c.userId;
    return r;
}

// Shows the number masked, so the customer can recognise the phone the code will go to without the
// full number leaving the bank.
BankReply LoginDesk::qryOtpMobile(const BankCall& call)
{
    const auto h = m_ctx.holderOf(call.sessionId);
    if (!h)
        return sessionExpired();
    const CustomerRecord& c = h->customer;
    if (c.mobile.isEmpty())
        return BankReply::error(kBadRequest, QStringLiteral("未登记手机号码，请到柜台办理"));
    XmlWriter w = XmlWriter::envelope(kOk);
    w.text(QStringLiteral("mobileNo"), Masking::mobile(c.mobile));
    BankReply r = BankReply::envelope(std::move(w));
    r.customer = c.userId;
    return r;
}

BankReply LoginDesk::sendSmsOTP(const BankCall& call)
{
    const auto h = m_ctx.holderOf(call.sessionId);
    if (!h)
        return sessionExpired();
    const CustomerRecord& c = h->customer;
    if (!c.eligible())
        return BankReply::tagged(BankReply::error(kIneligible, QStringLiteral("该客户暂不能使用本服务")), c.userId);
    // One reading of the clock serves the resend check, the expiry and the message, so they agree
    // with each other.
    const qint64 now = m_ctx.clock.nowMs();
    const QString code = SecureRandom::digits(6);
    const QByteArray salt = SecureRandom::bytes(16);
    bool tooSoon = false;
    m_ctx.sessions->update(call.sessionId, [&](Session& live) {
        // Zero means that no code was sent in this session yet. With a wait of 60 seconds, a call
        // 30 seconds after the last one is too soon; it changes nothing, so the earlier code stays
        // usable.
        if (live.otpSentMs != 0 && now - live.otpSentMs < qint64(m_ctx.settings.otpResendSeconds) * 1000) {
            tooSoon = true;
            return;
        }
        // A new code replaces the earlier one entirely and starts with a full set of attempts.
        live.otpSalt = salt;
        live.otpDigest = otpDigest(salt, code);
        live.otpSentMs = now;
        live.otpExpiresMs = now + qint64(m_ctx.settings.otpValiditySeconds) * 1000;
        live.otpAttempts = 0;
    });
    // Returns before the outbox is used: the code made above was not stored, so a message with it
    // could never be verified.
    if (tooSoon)
        return BankReply::tagged(BankReply::error(kOtpTooSoon, QStringLiteral("动态密码发送过于频繁，请稍后再试")), c.userId);
    m_ctx.outbox.send(c.mobile,
                      QStringLiteral("【Norvane银行】您正在绑定设备，手机动态密码为%1，%2秒内有效，请勿向任何人泄露。")
                          .arg(code)
                          .arg(m_ctx.settings.otpValiditySeconds),
                      now);
    return BankReply::tagged(BankReply::ok(), c.userId);
}

// Checks the SMS code, then binds the device named at login and marks the session as logged in, in
// that order.
BankReply LoginDesk::verifyOTP(const BankCall& call)
{
    const auto h = m_ctx.holderOf(call.sessionId);
    if (!h)
        return sessionExpired();
    const Session& s = h->session;
    const CustomerRecord& c = h->customer;
    auto fail = [&](const QString& code, const QString& message) {
        return BankReply::tagged(BankReply::error(code, message), c.userId);
    };
    // The device bound below is the one newLogin2 recorded, so a call that names another is
    // refused before it costs an attempt.
    if (call.form.value(QStringLiteral("deviceID")) != s.deviceId)
        return fail(kDeviceMismatch, QStringLiteral("设备信息与登录时不符，请重新登录"));
    const QString typed = call.form.value(QStringLiteral("password")).trimmed();
    const qint64 now = m_ctx.clock.nowMs();
    // Starts as Invalid so that a session which vanished meanwhile, where the callback does not
    // run, is treated like a spent code.
    enum { Invalid, Wrong, Right } verdict = Invalid;
    m_ctx.sessions->update(call.sessionId, [&](Session& live) {
        // An empty digest means none was sent or it is used up. The code is already invalid at the
        // exact millisecond of its expiry.
        if (live.otpDigest.isEmpty() || live.otpExpiresMs <= now || live.otpAttempts >= m_ctx.settings.otpMaxAttempts) {
            verdict = Invalid;
            return;
        }
        if (otpDigest(live.otpSalt, typed) == live.otpDigest) {
            verdict = Right;
            live.otpDigest.clear();   // one use
            return;
        }
        verdict = Wrong;
        // With a maximum of 3, the third wrong code is answered as wrong and clears the digest; a
        // fourth try is answered as invalid even if it is right.
        if (++live.otpAttempts >= m_ctx.settings.otpMaxAttempts)
            live.otpDigest.clear();
    });
    if (verdict == Invalid)
        return fail(kOtpInvalid, QStringLiteral("手机动态密码已失效，请重新获取"));
    if (verdict == Wrong)
        return fail(kOtpWrong, QStringLiteral("手机动态密码错误，请重新输入"));
    // Asked again because the customer's standing may have changed since the code was sent.
    if (!c.eligible())
        return fail(kIneligible, QStringLiteral("该客户暂不能使用本服务"));
    // The binding must be stored before the session is marked: on failure the customer stays
    // logged out. The code is spent by then, so another try needs a new one.
    if (!m_ctx.customers.bind(c.id, s.deviceId, now))
        return fail(kSystemBusy, QStringLiteral("系统繁忙，请稍后再试"));
    m_ctx.sessions->update(call.sessionId, [](Session& live) { live.loggedIn = true; });
    return BankReply::tagged(BankReply::ok(), c.userId);
}

// Succeeds without a session too, so logging out twice is no error, and the client is told to drop
// its session in either case.
BankReply LoginDesk::logout(const BankCall& call)
{
    BankReply r = BankReply::ok();
    if (const auto s = m_ctx.sessions->get(call.sessionId)) {
        r.customer = s->userId;
        if (!s->currentOrderId.isEmpty()) {
            // An order still open in this session is interrupted before the session, which holds
            // its identifier, is removed.
            m_ctx.orders.interrupt(s->currentOrderId, QStringLiteral("payer logged out"), m_ctx.clock.nowMs());
            r.order = s->currentOrderId;
        }
        m_ctx.sessions->remove(call.sessionId);
    }
    r.clearSession = true;
    return r;
}
