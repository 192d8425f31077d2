#pragma once

// Heavy catalog work (decoding provider answers, building and reading catalog files) runs on
// pool threads that share nothing mutable with the UI thread: a job takes its message by value
// (large inputs as std::shared_ptr<const T>) and hands its result back by move. One gate for
// the whole process bounds how many gated jobs run at once and queues the rest first in,
// first out; each finished job logs one "[GATE] " line with its waiting and running times.
//
// Every entry into the gate and every release happens on the UI thread's event loop, so the
// gate needs no lock; only the jobs themselves run in parallel.

#include "core/utils/async.h"
#include "core/utils/clock.h"

#include <QLoggingCategory>
#include <QString>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

namespace orvanel {

Q_DECLARE_LOGGING_CATEGORY(lcGate)

// The pool that runs every catalog job, gated or one-shot. It is roomy so that a one-shot job
// never waits for another; the gate alone bounds the gated ones.
QThreadPool &catalogThreadPool();

class CatalogIsolateGate {
public:
    // Admits 1 job at once for up to 3 processors, 2 for 4 to 6 and 3 for 7 or more.
    explicit CatalogIsolateGate(int processorCount, Clock &clock = Clock::system());
    CatalogIsolateGate(const CatalogIsolateGate &) = delete;
    CatalogIsolateGate &operator=(const CatalogIsolateGate &) = delete;

    int maxConcurrency() const { return m_gate.slots(); }
    int active() const { return m_gate.running(); }
    int queued() const { return m_gate.waiting(); }

    // Waits for a slot, runs `job`, frees the slot (also when the job fails), logs the
    // "[GATE]" line and then returns the job's result or rethrows its error. A waiting job
    // cannot be withdrawn and nothing times out.
    template<typename T> QCoro::Task<T> run(std::function<QCoro::Task<T>()> job, QString label);

private:
    void _logGatedCatalogIsolate(const QString &label, qint64 waitedMs, qint64 ranMs) const;

    Clock *m_clock;
    AsyncGate m_gate;
};

// The process-wide gate, sized once, at first use, from the processors the platform reports.
CatalogIsolateGate &catalogIsolateGate();

template<typename T>
QCoro::Task<T> runGatedCatalogIsolate(
    std::function<QCoro::Task<T>()> job, QString label, CatalogIsolateGate &gate = catalogIsolateGate())
{
    return gate.run<T>(std::move(job), std::move(label));
}

namespace detail {

template<typename R> struct BackgroundOutcome {
    std::conditional_t<std::is_void_v<R>, std::optional<bool>, std::optional<R>> value;
    std::exception_ptr error;
};

} // namespace detail

// Runs callback(message) once on a pool thread named after `label`, outside the gate, and
// resumes the caller on its own thread with the result or the callback's error. The message
// is moved into the job, so a large input the caller no longer needs is freed off the UI thread.
template<typename Fn, typename Message>
auto computeInBackground(Fn callback, Message message, QString label)
    -> QCoro::Task<std::invoke_result_t<Fn &, Message &&>>
{
    using R = std::invoke_result_t<Fn &, Message &&>;
    using Outcome = detail::BackgroundOutcome<R>;
    // The outcome travels as a pointer: awaiting a QFuture copies its result, and a result
    // must never be copied (or destroyed) in bulk on the caller's thread.
    QFuture<std::shared_ptr<Outcome>> future = QtConcurrent::run(
        &catalogThreadPool(),
        [callback = std::move(callback), label](Message input) mutable {
            QThread::currentThread()->setObjectName(label);
            auto outcome = std::make_shared<Outcome>();
            try {
                if constexpr (std::is_void_v<R>) {
                    callback(std::move(input));
                    outcome->value = true;
                } else {
                    outcome->value.emplace(callback(std::move(input)));
                }
            } catch (...) {
                outcome->error = std::current_exception();
            }
            return outcome;
        },
        std::move(message));
    std::shared_ptr<Outcome> outcome = co_await future;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<R>)
        co_return std::move(*outcome->value);
}

// callback(message) on a pool thread, as a job of the gate under `label`.
template<typename Fn, typename Message>
auto gatedCatalogCompute(Fn callback, Message message, QString label, CatalogIsolateGate &gate = catalogIsolateGate())
    -> QCoro::Task<std::invoke_result_t<Fn &, Message &&>>
{
    using R = std::invoke_result_t<Fn &, Message &&>;
    // The job owns its inputs: it may start only after the caller's frame has moved on.
    auto inputs = std::make_shared<std::optional<std::pair<Fn, Message>>>(
        std::in_place, std::move(callback), std::move(message));
    const QString jobLabel = label;
    std::function<QCoro::Task<R>()> job = [inputs, jobLabel]() -> QCoro::Task<R> {
        auto [fn, input] = std::move(**inputs);
        inputs->reset();
        return computeInBackground(std::move(fn), std::move(input), jobLabel);
    };
    return gate.run<R>(std::move(job), std::move(label));
}

template<typename T> QCoro::Task<T> CatalogIsolateGate::run(std::function<QCoro::Task<T>()> job, QString label)
{
    Clock &clock = *m_clock;
    const std::int64_t started = clock.monotonicMs();
    AsyncGate::Slot slot = co_await m_gate.acquire();
    const std::int64_t admitted = clock.monotonicMs();

    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, std::optional<bool>, std::optional<T>> result;
    // The task is made outside the awaited expression: g++ 12 may destroy temporaries of a
    // co_await operand twice inside a try block.
    std::optional<QCoro::Task<T>> task;
    try {
        task.emplace(job());
    } catch (...) {
        error = std::current_exception();
    }
    if (task) {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(*task);
                result = true;
            } else {
                result.emplace(co_await std::move(*task));
            }
        } catch (...) {
            error = std::current_exception();
        }
    }
    // A failed job frees its slot and logs like any other, before its error moves on.
    slot.release();
    _logGatedCatalogIsolate(label, admitted - started, clock.monotonicMs() - admitted);
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*result);
}

} // namespace orvanel
