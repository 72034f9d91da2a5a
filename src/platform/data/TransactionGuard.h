/*
 * Scope guard over a Connection's transaction, not copyable; a failed rollback in the destructor
 * is reported, never thrown.
 */
#pragma once

#include "platform/data/Connection.h"

// Begins a transaction and rolls it back unless commit() was reached.
class TransactionGuard {
public:
    explicit TransactionGuard(Connection& c) : m_c(c) { m_c.beginTransaction(); }
    ~TransactionGuard() {
        if (!m_done) {
            // A destructor throwing while another exception unwinds would terminate the program.
            try {
                m_c.rollback();
            } catch (const std::exception& e) {
                Connection::reportUndoFailure("ROLLBACK", e);
            }
        }
    }
    void commit() {
        m_c.commit();
        // Set only after commit() returns: a commit that throws still leaves the transaction to be
        // rolled back.
        m_done = true;
    }
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

private:
    Connection& m_c;
    bool m_done = false;
};
