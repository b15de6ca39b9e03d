#pragma once

#include "sandbox/lib/bankcall.h"
#include "sandbox/lib/bankcontext.h"
#include "sandbox/lib/bankreply.h"

#include <variant>

// The logged-in payer's side: own accounts and balances, the payees found
// near his shake, duplicate check, the order, its status, the booking with
// the withdrawal password, and the payment records.
class PayDesk final
{
public:
    explicit PayDesk(BankContext& ctx) : m_ctx(ctx) {}

    BankReply qryPayerAccountList(const BankCall& call);
    BankReply qryAccBalance(const BankCall& call);
    BankReply qryRcvAccountListForPayment(const BankCall& call);
    BankReply getDuplicatedOrderAjax(const BankCall& call);
    BankReply allBankTransfer(const BankCall& call);
    BankReply qryReceiveConfrimResult(const BankCall& call);
    BankReply allBankTransferConfirm(const BankCall& call);
    BankReply qryPaymentHistory(const BankCall& call);

private:
    using Payer = BankContext::Holder;
    // The logged-in, eligible payer of the call, or the refusal to send.
    std::variant<Payer, BankReply> payer(const BankCall& call, bool checkDevice) const;
    // The handler's answer for the call's payer, or the refusal.
    template <typename Handle>
    BankReply asPayer(const BankCall& call, bool checkDevice, Handle handle) const;

    BankContext& m_ctx;
};
