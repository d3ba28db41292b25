#pragma once

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// The live tools' blocking requests run on a worker thread and are awaited on the main thread,
// so that the application and other connections go on while Apple answers.
namespace qf::MCP {

template <typename T>
struct WorkOutcome
{
    std::optional<T> value;
    std::exception_ptr error;
};

// Runs `work` on a worker and gives back its value, or throws what it threw.
template <typename Work>
QCoro::Task<std::invoke_result_t<Work>> onWorker(Work work)
{
    using T = std::invoke_result_t<Work>;
    // g++ 12 destroys some temporaries of a co_await's full expression twice: await a named value.
    QFuture<WorkOutcome<T>> running = QtConcurrent::run([work = std::move(work)]() -> WorkOutcome<T> {
        try {
            return {work(), nullptr};
        } catch (...) {
            return {std::nullopt, std::current_exception()};
        }
    });
    WorkOutcome<T> outcome = co_await running;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(*outcome.value);
}

} // namespace qf::MCP
