// Operands the rule accepts. This file is read, never compiled.

struct Turn {
    Turns *turns;
    bool await_ready() noexcept;
    void await_suspend(std::coroutine_handle<> h) { turns->waiting.push_back(h); }
    void await_resume() const noexcept { }
};

struct Frame {
    FrameClock &clock;
    bool cancelled = false;
    bool await_ready() const noexcept { return false; }
};

enum class Kind { Live, Movie };
using Delay = std::chrono::milliseconds;

QCoro::Task<> Shell::switchProfile(Profile profile)
{
    try {
        const QPointer<QObject> self(this);
        auto activation = activate(self, std::move(profile));
        co_await std::move(activation);
        co_await save(id, this, *pointer, &value, item.field, item->field, Kind::Live);
        co_await save(42, -1, 2.5, 50ms, 'x', true, false, nullptr);
        co_await save(std::move(record.name), std::forward<T>(value), std::move(*task));
        co_await sleepFor(clock, Delay(500), std::chrono::seconds {2});
        co_await state.setSignature(signature, in.profileId);
        co_await service->push(profile);
        co_await Turn {windowTurns};
        co_await Frame {frames};
        co_await yieldToEventLoop();
        co_await flight;
        co_await (ready);
        // co_await save(QString("in a comment"));
        const char *text = "co_await save(QString(\"in a string\"))";
        const char *raw = R"x(co_await save(a + b))x";
    } catch (const OperationCancelled &) {
        throw;
    }
}

// Outside a try block a call's temporaries are not refused; a call made before the try is not in it.
QCoro::Task<> Shell::outside()
{
    co_await activate(QPointer<QObject>(this), QStringLiteral("x"));
    co_await PlaylistState(storage).deleteForProfile(id);
    auto sync = [this]() -> QCoro::Task<> { co_await save(label()); };
    try {
        co_await sync();
    } catch (...) {
    }
    co_await sendMain("GET", path + query);
    co_await Frame {frames};
}

// A lambda passed into a try-covered call is its own function: its co_await is outside the try.
QCoro::Task<> Shell::lambdaBody()
{
    try {
        auto task = withRetry([this]() -> QCoro::Task<> { co_await save(label()); });
        co_await std::move(task);
    } catch (...) {
    }
}
