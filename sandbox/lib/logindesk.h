#pragma once

#include "sandbox/lib/bankcall.h"
#include "sandbox/lib/bankreply.h"

#include <QMutex>
#include <QString>

struct BankContext;
struct Session;

// Login, the picture code, device binding by SMS one-time password, and
// logout.
class LoginDesk final
{
public:
    explicit LoginDesk(BankContext& ctx) : m_ctx(ctx) {}

    BankReply getVcode(const BankCall& call);
    BankReply newLogin2(const BankCall& call);
    BankReply queryUserInfo(const BankCall& call);
    BankReply qryOtpMobile(const BankCall& call);
    BankReply sendSmsOTP(const BankCall& call);
    BankReply verifyOTP(const BankCall& call);
    BankReply logout(const BankCall& call);

    // The picture code last served to a session (sandbox tools only).
    QString peekVcode(const QString& sessionId);
    // The picture code last served to any session, for a test that drives a
    // phone whose session it cannot see (sandbox tools only).
    QString peekLatestVcode();
    // The customer's mobile number behind a session, for the SMS outbox.
    QString mobileOfSession(const QString& sessionId);

private:
    BankContext& m_ctx;
    QMutex m_latestLock;
    QString m_latestVcodeSession;
};
