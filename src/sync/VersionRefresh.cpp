#include "sync/VersionRefresh.h"

#include "connect/ASCClient.h"
#include "connect/ASCError.h"
#include "platform/HttpClient.h"
#include "platform/Settings.h"
#include "store/Entities.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "sync/CustomerReviews.h"
#include "sync/Listings.h"
#include "sync/PipelineLock.h"
#include "sync/VersionState.h"

#include <qcoro/qcorofuture.h>

#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <utility>

namespace qf {

namespace {

// What a run on the pool gives back: its value or its error, never a thrown exception, since
// QFuture keeps only its own exception types.
template <class T>
struct Outcome
{
    std::optional<T> value;
    std::exception_ptr error;
};

template <class T, class Work>
QCoro::Task<T> onThreadPool(Work work)
{
    using Result = std::conditional_t<std::is_void_v<T>, bool, T>;
    QFuture<Outcome<Result>> future = QtConcurrent::run([work = std::move(work)]() -> Outcome<Result> {
        try {
            if constexpr (std::is_void_v<T>) {
                work();
                return {true, nullptr};
            } else {
                return {work(), nullptr};
            }
        } catch (...) {
            return {std::nullopt, std::current_exception()};
        }
    });
    const Outcome<Result> outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        co_return *outcome.value;
}

QString problemLine(const QString& name, const std::exception& error)
{
    return name + QStringLiteral(": ") + userMessage(error);
}

} // namespace

void refreshAppVersions(const std::shared_ptr<ModelContainer>& container, const QString& appleID)
{
    const PipelineLock::Guard turn = PipelineLock::shared().acquire();
    const std::unique_ptr<ModelContext> context = container->makeContext();
    const ASCClient client = ASCClient::fromKeychain();
    Settings settings;

    const QList<QJsonObject> versions = fetchAppVersions(client, appleID);
    fetchListings(appleID, versions, client, *context, settings, true, true);
    context->save();
}

QStringList refreshAllVersions(const std::shared_ptr<ModelContainer>& container)
{
    const PipelineLock::Guard turn = PipelineLock::shared().acquire();
    const std::unique_ptr<ModelContext> context = container->makeContext();
    const ASCClient client = ASCClient::fromKeychain();

    QList<std::pair<QString, QString>> apps; // Apple ID, name
    for (const std::shared_ptr<TrackedApp>& app : context->fetch(Query<TrackedApp>()))
        apps.append({app->appleID, app->name});
    if (apps.isEmpty())
        return {};

    Settings settings;
    QStringList problems;
    for (const auto& [appleID, name] : apps) {
        try {
            const QList<QJsonObject> versions = fetchAppVersions(client, appleID);
            fetchListings(appleID, versions, client, *context, settings, true, false);
            // A failed review read only leaves older reviews in place; it is no problem of the app.
            fetchCustomerReviews(appleID, client, *context, true);
            context->save();
        } catch (const ASCError& error) {
            // A refused key fails every app the same way: the account needs attention, not the app.
            if (error.code == 401)
                throw;
            context->rollback();
            problems.append(problemLine(name, error));
        } catch (const TransportError&) {
            // Without a network every later app would fail too.
            throw;
        } catch (const CancelledError&) {
            throw;
        } catch (const std::exception& error) {
            context->rollback();
            problems.append(problemLine(name, error));
        }
    }
    return problems;
}

// These only hand the work over: they are no coroutines themselves, so no temporary lives
// across a suspension in them.
QCoro::Task<> refreshAppVersionsAsync(std::shared_ptr<ModelContainer> container, QString appleID)
{
    return onThreadPool<void>([container = std::move(container), appleID = std::move(appleID)] {
        refreshAppVersions(container, appleID);
    });
}

QCoro::Task<QStringList> refreshAllVersionsAsync(std::shared_ptr<ModelContainer> container)
{
    return onThreadPool<QStringList>([container = std::move(container)] { return refreshAllVersions(container); });
}

} // namespace qf
