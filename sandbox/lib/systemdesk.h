#pragma once

#include "sandbox/lib/bankcall.h"
#include "sandbox/lib/bankreply.h"

struct BankContext;

// Interfaces around the bank's own: server time, the launch configuration,
// the terms page, FAQ, feedback, the collection server and the analytics
// collector, and the share page's pictures.
class SystemDesk final
{
public:
    explicit SystemDesk(BankContext& ctx) : m_ctx(ctx) {}

    BankReply qryEbankSysTime(const BankCall& call);
    BankReply appConfig(const BankCall& call);
    BankReply terms(const BankCall& call);
    BankReply faq(const BankCall& call);
    BankReply contactUs(const BankCall& call);
    BankReply clientBasicInfo(const BankCall& call);
    BankReply clientActionInfo(const BankCall& call);
    BankReply analytics(const BankCall& call, const QString& path);
    BankReply qrCode(const BankCall& call);
    BankReply page(const BankCall& call, const QString& title);

private:
    BankReply collectAnswer(const QString& code);
    BankContext& m_ctx;
};
