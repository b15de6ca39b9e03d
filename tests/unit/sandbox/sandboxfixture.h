#pragma once

#include "sandbox/lib/sandboxbank.h"
#include "sandboxphone.h"

#include <QTemporaryDir>
#include <functional>
#include <memory>

// A sandbox bank started for one test in a temporary state folder, on a free
// loopback port, quiet and with cheap password hashing; settings may be
// adjusted before start.
class SandboxFixture final
{
public:
    explicit SandboxFixture(const std::function<void(SandboxSettings&)>& adjust = {},
                            const QString& stateDir = QString());
    ~SandboxFixture();

    bool started() const { return m_started; }
    QString error() const { return m_error; }
    SandboxBank& bank() { return *m_bank; }
    BankContext& ctx() { return m_bank->context(); }
    QString stateDir() const { return m_stateDir; }

    std::unique_ptr<SandboxPhone> phone(const QString& deviceId);

    // Demo devices and customers.
    static QString payerDevice() { return QStringLiteral("iphoneid8fa658da558550adf9da63ea910167e829d07506"); }
    static QString otherBankPayeeDevice() { return QStringLiteral("iphoneidf864597498743dfabaab4fa93336d6495cd186c1"); }
    static QString ownBankPayeeDevice() { return QStringLiteral("iphoneidab3b0b3e9b9356ae56ea8238f4269e93603f081a"); }

    // Sum of all balances at this bank, and of what was booked out to others.
    qint64 totalBalances();
    qint64 totalOutgoing();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_stateDir;
    std::unique_ptr<SandboxBank> m_bank;
    bool m_started = false;
    QString m_error;
};
