/*
 * Runs a SandboxBank inside the test process: the constructor fills the settings, lets the caller
 * change them and starts the bank, so a test checks started() before it uses the rest.
 */
#include "sandboxfixture.h"

#include "sandbox/lib/sqlstatement.h"

SandboxFixture::SandboxFixture(const std::function<void(SandboxSettings&)>& adjust, const QString& stateDir)
{
    // An own folder goes with the fixture, and after the bank, as m_dir is declared first and so
    // destroyed last.
    if (stateDir.isEmpty()) {
        m_dir = std::make_unique<QTemporaryDir>();
        m_stateDir = m_dir->path();
    } else {
        m_stateDir = stateDir;
    }
    SandboxSettings s;
    s.stateDir = m_stateDir;
    s.listenPort = 0;
    s.logRequests = false;
    s.passwordHashIterations = 1000;
    s.threads = 16;
    if (adjust)
        adjust(s);
    m_bank = std::make_unique<SandboxBank>(s);
    m_started = m_bank->start(&m_error);
}

SandboxFixture::~SandboxFixture()
{
    m_bank->stop();
}

std::unique_ptr<SandboxPhone> SandboxFixture::phone(const QString& deviceId)
{
    return std::make_unique<SandboxPhone>(m_bank->baseUrl(), m_bank->signKey().toLatin1(),
                                          ctx().pin.modulusHex(), deviceId, m_bank->caCertificatePath());
}

qint64 SandboxFixture::totalBalances()
{
    // An empty table sums to 0 through COALESCE, so -1 means the query gave no row.
    auto c = ctx().db.acquire();
    SqlStatement q = c->prepare("SELECT COALESCE(SUM(balance_fen), 0) FROM accounts");
    return q.next() ? q.int64(0) : -1;
}

qint64 SandboxFixture::totalOutgoing()
{
    auto c = ctx().db.acquire();
    SqlStatement q = c->prepare("SELECT COALESCE(SUM(amount_fen), 0) FROM ledger WHERE credit_internal = 0");
    return q.next() ? q.int64(0) : -1;
}
