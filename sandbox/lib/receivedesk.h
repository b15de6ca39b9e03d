#pragma once

#include "sandbox/lib/bankcall.h"
#include "sandbox/lib/bankreply.h"

#include <optional>

struct BankContext;

// The payee's side, usable without login but signed: receiving accounts,
// the bank list, announcements, and the payment requests addressed to the
// announcing device with their answers.
class ReceiveDesk final
{
public:
    explicit ReceiveDesk(BankContext& ctx) : m_ctx(ctx) {}

    BankReply qryReceiveAccount(const BankCall& call);
    BankReply qryBankList(const BankCall& call);
    BankReply addOrModifyOrDeleteReceiveAccount(const BankCall& call);
    BankReply sendReceiveRequest(const BankCall& call);
    BankReply qryReceiveStateResult(const BankCall& call);
    BankReply enterReceiveStateResult(const BankCall& call);

private:
    BankReply answerQryReceiveAccount(const BankCall& call);
    BankReply answerQryBankList(const BankCall& call);
    BankReply answerAddOrModifyOrDeleteReceiveAccount(const BankCall& call);
    BankReply answerSendReceiveRequest(const BankCall& call);
    BankReply answerQryReceiveStateResult(const BankCall& call);
    BankReply answerEnterReceiveStateResult(const BankCall& call);
    // A refusal when the signature or the device identifier does not hold.
    std::optional<BankReply> checkSigned(const BankCall& call) const;

    BankContext& m_ctx;
};
