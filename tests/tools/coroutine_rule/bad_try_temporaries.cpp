// Cases of scripts/check-coroutines.py: each line marked "refused" must be found with that rule,
// and no other line. This file is read, never compiled.

// A trivial awaiter: braced, it is refused only for what its elements hold.
struct Turn {
    Turns *turns;
};

QCoro::Task<> Shell::switchProfile(Profile profile)
{
    try {
        co_await activate(QPointer<QObject>(this), std::move(profile)); // refused: try
        co_await save(QString("x"), id); // refused: try
        co_await save(a + b, id); // refused: try
        co_await save(first, {}); // refused: try brace
        co_await run([this] { return count; }); // refused: try lambda
        co_await load(ready ? std::nullopt : std::optional<QString>(name)); // refused: try ternary
        co_await load("literal"); // refused: try
        co_await load(QStringLiteral("literal")); // refused: try
        co_await store().save(profile); // refused: try
        co_await PlaylistState(storage).deleteForProfile(id); // refused: try
        co_await service(scope)->push(profile); // refused: try
        co_await save(std::move(makeProfile())); // refused: try
        co_await save(list[index]); // refused: try
        co_await sleepFor(clock, Millis(3600 * 1000)); // refused: try
        co_await Turn {turns.get()}; // refused: try
        // A by-value parameter is made in the operand from a name as well: no call at all.
        co_await store.save(id); // refused: try
        co_await f(std::move(x)); // refused: try
        co_await service->push(profile); // refused: try
        co_await save(id, this, *pointer, &value, item.field, Kind::Live); // refused: try
        co_await save(42, -1, 2.5, 50ms, 'x', true, false, nullptr); // refused: try
        co_await sleepFor(clock, Delay(500), std::chrono::seconds {2}); // refused: try
        co_await yieldToEventLoop(); // refused: try
        co_await tasks[index]; // refused: try
        co_await std::move(makeTask()); // refused: try
        co_await (load(id)); // refused: try
        co_await Awaiter {state}; // refused: try brace
        co_await [this]() -> QCoro::Task<> { co_return; }(); // refused: try lambda
        if constexpr (std::is_void_v<T>) {
            co_await action(); // refused: try
        }
        if (ready) {
            for (const auto &item : items) {
                co_await save(item.copy()); // refused: try
            }
        }
    } catch (const OperationCancelled &) {
        throw;
    }
}

// A function-try-block covers its whole body.
QCoro::Task<int> Shell::count(QString id)
try {
    co_return co_await countFor(id.trimmed()); // refused: try
} catch (...) {
    co_return 0;
}

// A try inside a lambda covers the lambda's own co_await.
QCoro::Task<> Shell::nested()
{
    try {
        auto inner = [this]() -> QCoro::Task<> {
            try {
                co_await save(label()); // refused: try
            } catch (...) {
            }
        };
        co_await inner(); // refused: try
    } catch (...) {
    }
}
