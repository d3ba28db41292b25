#include "sync/Recompute.h"

#include "derived/ComputeDerived.h"
#include "fx/BaseCurrency.h"
#include "platform/Settings.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "sync/SyncController.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <malloc.h>

#include <utility>

namespace qf {

DerivedComputation derivedComputation(DemoCacheSource demoTables)
{
    return [demoTables = std::move(demoTables)](Derived value, ModelContext& context, Settings& settings) {
        computeDerived(value, context, settings, DerivedRunOptions{demoTables, {}});
        return value;
    };
}

DerivedComputation defaultDerivedComputation()
{
    return derivedComputation();
}

Derived runDerivedComputation(const DerivedComputation& compute,
                              const std::shared_ptr<ModelContainer>& container, Derived value)
{
    if (!compute || !container)
        return value;
    Derived result = [&] {
        try {
            const std::unique_ptr<ModelContext> context = container->makeContext();
            Settings settings;
            return compute(value, *context, settings);
        } catch (...) {
            // The computation treats unreadable rows as empty; anything that still escapes leaves
            // the value as it was rather than stopping the chain.
            return value;
        }
    }();
    // The rows the computation read are freed by now; without this the heap keeps their pages
    // resident beside the window until the next recompute.
    malloc_trim(0);
    return result;
}

void SyncController::startRecompute()
{
    // Runs on by itself; nothing waits for it.
    QCoro::Task<> task = recompute();
}

QCoro::Task<> SyncController::recompute()
{
    // No suspension before the new handle is stored: each task follows exactly the one
    // started before it.
    std::shared_ptr<TaskHandle> previous = m_recomputing;
    auto done = std::make_shared<TaskHandle>();
    setRecomputing(done);
    QCoro::Task<> task = runRecompute(std::move(previous), done);
    co_await done->wait();
}

QCoro::Task<> SyncController::runRecompute(std::shared_ptr<TaskHandle> previous,
                                           std::shared_ptr<TaskHandle> done)
{
    const QPointer<SyncController> self(this);
    if (previous)
        co_await previous->wait();
    if (!self) {
        done->finish();
        co_return;
    }

    if (m_context) {
        try {
            m_context->save();
        } catch (const std::exception&) {
            // The computation reads what its own context sees.
        }
    }

    Derived copy = m_d;
    copy.base = preferredBaseCurrency(*m_settings);
    copy.analyticsState = m_analyticsState;
    copy.analyticsOffSince = m_analyticsOffSince;

    Derived result;
    if (m_container) {
        QFuture<Derived> computation =
            QtConcurrent::run([compute = m_compute, container = m_container, copy = std::move(copy)]() {
                return runDerivedComputation(compute, container, copy);
            });
        result = co_await computation;
        if (!self) {
            done->finish();
            co_return;
        }
    } else {
        // Nothing to compute from: a controller without a store publishes at once.
        result = std::move(copy);
    }

    // Dismissals changed while the computation ran count, not the ones it started from.
    result.dismissed = m_d.dismissed;
    result.applyDismissals();
    setD(result);
    if (!m_loaded)
        setLoaded(true);
    notifyDigest();
    done->finish();
}

} // namespace qf
