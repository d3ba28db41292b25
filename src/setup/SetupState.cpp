/*
 * Holds the connect form's values and flags and moves the flow from one step to the next. Edits
 * store a value and emit changed(); checkKey() has the key checked on a worker thread and then
 * sets a problem, the erase question or the analytics step; finish() hands the credentials to the
 * controller. Outcomes are plain flags that a listener reads back after changed(). m_erase is
 * settled before m_analytics turns true, so finish() has the user's answer to pass on.
 */
#include "setup/SetupState.h"

#include "connect/ASCError.h"
#include "connect/SigningKey.h"
#include "setup/FormRules.h"
#include "setup/TurnOnSheet.h"
#include "sync/SyncController.h"

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include <QtConcurrent/QtConcurrentRun>

#include <chrono>

namespace qf {

namespace {

QFuture<std::optional<Credentials::Problem>> checkOnWorker(const Credentials& credentials)
{
    // The lambda owns a copy, so the worker never touches fields that the user may be editing.
    return QtConcurrent::run([credentials] { return Credentials::check(credentials); });
}

} // namespace

SetupState::SetupState(SyncController& sync, std::function<void()> onCancel, QObject* parent)
    : QObject(parent), m_sync(&sync), m_onCancel(std::move(onCancel))
{
}

bool SetupState::demo() const
{
    return m_sync && m_sync->demo();
}

void SetupState::setP8(const QString& p8)
{
    // The same text again neither parses the key a second time nor emits changed().
    if (p8 == m_p8)
        return;
    m_p8 = p8;
    m_keyParses = SigningKey::isValidPem(m_p8);
    emit changed();
}

void SetupState::setKeyID(const QString& keyID)
{
    if (keyID == m_keyID)
        return;
    m_keyID = keyID;
    emit changed();
}

void SetupState::fileChanged()
{
    m_problem.reset();
    m_editKeyID = false;
    emit changed();
}

// Unlike setKeyID(), this clears the problem and emits changed() even when the text is the same.
void SetupState::editKeyIDText(const QString& keyID)
{
    m_keyID = keyID;
    clearProblem();
}

void SetupState::editIssuerID(const QString& issuerID)
{
    m_issuerID = issuerID;
    clearProblem();
}

void SetupState::editVendor(const QString& vendor)
{
    m_vendor = vendor;
    clearProblem();
}

void SetupState::startEditingKeyID()
{
    m_editKeyID = true;
    emit changed();
}

bool SetupState::keyIDLooksRight() const
{
    // Without the qf:: prefix the name would find this member, which takes no argument, and not
    // the rule.
    return qf::keyIDLooksRight(m_keyID);
}

bool SetupState::issuerLooksRight() const
{
    return qf::issuerLooksRight(m_issuerID);
}

bool SetupState::vendorLooksRight() const
{
    return qf::vendorLooksRight(m_vendor);
}

bool SetupState::canConnect() const
{
    return !m_checking && m_keyParses && keyIDLooksRight() && issuerLooksRight() && vendorLooksRight();
}

QCoro::Task<> SetupState::checkKey()
{
    // The flow can be deleted while the coroutine is suspended, so self is tested before a member
    // is touched again.
    const QPointer<SetupState> self(this);
    const bool isDemo = demo();
    m_checking = true;
    emit changed();

    // Locals of an inner block don't survive a suspension reliably with g++ 12, so everything
    // the awaits use lives at the top.
    std::optional<Credentials::Problem> problem;
    const Credentials checked = credentials();
    if (isDemo)
        co_await QCoro::sleepFor(std::chrono::seconds(1));
    else
        problem = co_await checkOnWorker(checked);
    // A flow that went away meanwhile shows nothing more.
    if (!self)
        co_return;
    m_checking = false;
    if (!isDemo)
        m_problem = problem;
    if (m_problem) {
        emit changed();
        co_return;
    }
    if (m_sync && m_sync->wouldReplaceData(m_issuerID)) {
        m_askErase = true;
        emit changed();
        co_return;
    }
    m_erase = false;
    m_analytics = true;
    emit changed();
}

void SetupState::eraseAndContinue()
{
    m_askErase = false;
    m_erase = true;
    m_analytics = true;
    emit changed();
}

void SetupState::keepData()
{
    // The dialog reports its closing after its button click. By then eraseAndContinue() has
    // cleared m_askErase, and this return keeps its decision.
    if (!m_askErase)
        return;
    m_askErase = false;
    emit changed();
}

void SetupState::finish()
{
    if (!m_sync)
        return;
    try {
        m_sync->connect(credentials(), m_erase);
    } catch (const std::exception& error) {
        // Clearing m_analytics leads back to the form, where the message can be shown and the
        // entries are still in place.
        m_problem = Credentials::Problem{Credentials::Step::connection, userMessage(error)};
        m_analytics = false;
        emit changed();
        return;
    }
    cancel();
}

// Calls a copy of the callback: if the call destroys this object, m_onCancel goes with it while
// the copy is still running.
void SetupState::cancel()
{
    // The owner may destroy this state from inside the call.
    if (const std::function<void()> onCancel = m_onCancel)
        onCancel();
}

Credentials SetupState::credentials() const
{
    return Credentials{m_keyID, m_issuerID, m_vendor, m_p8};
}

std::optional<ASCClient> SetupState::analyticsClient() const
{
    if (demo() || !m_keyParses)
        return std::nullopt;
    try {
        return ASCClient::fromCredentials(credentials());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QList<OffApp> SetupState::demoOff() const
{
    if (!demo())
        return {};
    return demoOffApps(*m_sync);
}

TurnOnState::TurnedOn SetupState::onTurnedOn() const
{
    if (!demo())
        return [](const QStringList& ids) { recordRequested(ids); };
    // The captured QPointer turns null if the controller goes away before the callback runs.
    return [sync = m_sync](const QStringList& ids) {
        if (sync)
            sync->markRequested(ids);
    };
}

void SetupState::clearProblem()
{
    m_problem.reset();
    emit changed();
}

} // namespace qf
