#pragma once

#include "sandbox/lib/customerstore.h"
#include "sandbox/lib/historystore.h"
#include "sandbox/lib/orderbook.h"
#include "sandbox/lib/pairingindex.h"
#include "sandbox/lib/pincipher.h"
#include "sandbox/lib/receivestore.h"
#include "sandbox/lib/sandboxclock.h"
#include "sandbox/lib/sandboxdatabase.h"
#include "sandbox/lib/sandboxsettings.h"
#include "sandbox/lib/sessionstore.h"
#include "sandbox/lib/signaturechecker.h"
#include "sandbox/lib/smsoutbox.h"

#include <QString>
#include <memory>
#include <optional>

// Everything the interface handlers share: settings and clock, the database
// with its stores, sessions, the SMS outbox, the keys and the pairing index.
struct BankContext
{
    SandboxSettings settings;
    SandboxClock clock;
    SandboxDatabase db;
    CustomerStore customers{db};
    ReceiveStore receive{db};
    OrderBook orders{db};
    HistoryStore history{db};
    SmsOutbox outbox;
    PinCipher pin;
    std::unique_ptr<SessionStore> sessions;
    std::unique_ptr<SignatureChecker> signature;
    std::unique_ptr<PairingIndex> pairing;
    QString baseUrl;      // scheme, host and port this server answers on
    QString stateDir;
    QString ownBankCode;

    // A session whose login passed the credentials, with its customer.
    struct Holder
    {
        Session session;
        CustomerRecord customer;
    };
    // The holder of a session; nothing once it has expired or never logged in.
    std::optional<Holder> holderOf(const QString& sessionId) const
    {
        const auto s = sessions->get(sessionId);
        if (!s || !s->hasCredentials())
            return std::nullopt;
        const auto c = customers.byId(s->customerId);
        if (!c)
            return std::nullopt;
        return Holder{*s, *c};
    }
};
