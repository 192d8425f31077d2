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
        auto pending = state.setSignature(signature, in.profileId);
        co_await pending;
        co_await std::move(*task);
        co_await std::forward<Awaitable>(awaitable);
        co_await *pointer;
        co_await item.field;
        co_await item->flight;
        co_await Turn {windowTurns};
        co_await Turn {&turns};
        co_await Frame {frames};
        co_await flight;
        co_await (ready);
        co_await (std::move(pending));
        if constexpr (std::is_void_v<T>) {
            co_await std::move(activation);
        }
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
        auto synced = sync();
        co_await std::move(synced);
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
