#pragma once

#include "connect/Credentials.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace qf::test {

// qf-fake-account serving for the whole test program, and a home that qf-sync filled from it
// once: each test starts on its own copy of that home, with the account's key in its keyring.
class SyncedAccount
{
public:
    // Made on first use; ended by the test program's environment at the end of the run.
    static const SyncedAccount& shared();
    static void end();

    ~SyncedAccount();

    bool ready() const { return m_problem.isEmpty(); }
    // Why the account could not be made, for the failure message.
    const QString& problem() const { return m_problem; }
    const Credentials& credentials() const { return m_credentials; }
    const QString& ascUrl() const { return m_ascUrl; }
    const QString& lookupUrl() const { return m_lookupUrl; }
    // Copies the synced store and settings into an empty home.
    bool copyHomeTo(const QString& home) const;

private:
    SyncedAccount();
    void make();

    QProcess m_fake;
    QTemporaryDir m_home;
    Credentials m_credentials;
    QString m_ascUrl;
    QString m_lookupUrl;
    QString m_problem;
};

} // namespace qf::test
