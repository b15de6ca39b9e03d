/*
 * Takes the writer mutex before BEGIN IMMEDIATE and frees it only after the destructor's ROLLBACK,
 * because members are destroyed after the destructor's body has run.
 */
#include "sandbox/lib/sqltransaction.h"

SqlTransaction::SqlTransaction(SandboxDatabase& db, SqlConnection& c) : m_lock(db.writeMutex()), m_c(c)
{
    m_begun = m_c.exec("BEGIN IMMEDIATE", &m_error);
}

SqlTransaction::~SqlTransaction()
{
    if (m_begun && !m_done)
        m_c.exec("ROLLBACK");
}

bool SqlTransaction::commit()
{
    if (!m_begun || m_done)
        return false;
    if (!m_c.exec("COMMIT", &m_error)) {
        m_c.exec("ROLLBACK");
        m_done = true;
        return false;
    }
    m_done = true;
    return true;
}
