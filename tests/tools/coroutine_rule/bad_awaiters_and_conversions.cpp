// Temporary awaiters in parentheses, lambdas that may become std::function, and conversions made
// beside a wait. This file is read, never compiled.

struct SharedAwaiter {
    std::shared_ptr<State> state;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { state->waiter = h; }
    void await_resume() const noexcept { }
};

template<typename T> struct SharedAwaiterOf {
    std::shared_ptr<T> state;
};

template<typename T> using Shared = SharedAwaiterOf<T>;
using Waiter = SharedAwaiter;

struct Turn {
    Turns *turns;
};

QCoro::Task<> waitFor(std::shared_ptr<State> shared, std::function<int()> named)
{
    co_await SharedAwaiter(shared); // refused: awaiter
    co_await (SharedAwaiter(shared)); // refused: awaiter
    co_await Shared<State>(shared); // refused: awaiter
    co_await Waiter(shared); // refused: awaiter
    co_await run([this] { return count; }); // refused: lambda
    co_await withRetry(3, [] { return 1; }); // refused: lambda
    const int n = co_await run(named) + weigh([] { return 2; }); // refused: lambda
    co_await Turn(turns); // a trivial awaiter: accepted
    co_await makeAwaiter(shared); // a function outside try: accepted
    const auto step = [this] { return count; };
    co_await run(step); // a named lambda: accepted
}

QCoro::Task<> title(QString *out, QCoro::Task<QString> t, QCoro::Task<QString> u)
{
    try {
        *out = "Title: " + co_await std::move(t); // refused: try
        *out = co_await std::move(u) + " (1999)"; // refused: try
        labels["title"] = co_await std::move(t); // the left side comes after the wait: accepted
        *out = co_await std::move(u); // accepted
    } catch (...) {
    }
}
