// Braced temporaries in a co_await operand, inside a coroutine whether in a try block or not.
// This file is read, never compiled.

struct SharedAwaiter {
    std::shared_ptr<State> state;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { state->waiter = h; }
    void await_resume() const noexcept { }
};

struct Options {
    bool skipAuth = false;
    QString path;
};

using Labels = QList<QString>;

QCoro::Task<> waitFor(std::shared_ptr<State> state)
{
    co_await SharedAwaiter {state}; // refused: brace
    co_await send(Options {true, QString()}); // refused: brace
    co_await send(path, {true, false}); // refused: brace
    co_await saveLabels(Labels {}); // refused: brace
    co_await saveLabels({}, profileId); // refused: brace
    co_await saveAll(std::vector<QString> {first, second}); // refused: brace
    const auto t = fetch(QUrl {address}); // not a co_await operand: accepted
    co_await std::move(t);
}
