// Casts to references, temporaries elsewhere in the co_await's full expression, co_yield and
// conditionals. This file is read, never compiled.

struct Options {
    bool skipAuth = false;
    QString path;
};

enum class Mode { light, dark };

QCoro::Task<> Shell::casts()
{
    try {
        co_await static_cast<QCoro::Task<> &&>(makeTask()); // refused: try
        co_await std::forward<QCoro::Task<> &&>(makeTask()); // refused: try
        co_await static_cast<QCoro::Task<>>(task); // refused: try
    } catch (...) {
    }
    co_await static_cast<Options &&>(Options {true, path}); // refused: brace
}

QCoro::Task<QString> Shell::fullExpressions()
{
    try {
        auto t = fetch();
        const QString joined = combine(QString("p"), co_await std::move(t)); // refused: try
        const QString prefixed = prefix(id) + co_await std::move(t); // refused: try
        list.append(label(), co_await std::move(t)); // refused: try
        store().put(co_await std::move(t)); // refused: try
        const auto both = join(co_await std::move(t), co_await std::move(u)); // refused: try
        withRetry([this] { return 1; }, co_await std::move(t)); // refused: try lambda
        const auto first = items[index] + co_await std::move(t); // refused: try
        co_return co_await std::move(t) + QStringLiteral("!"); // refused: try
    } catch (...) {
    }
    send(Options {true, path}, co_await std::move(t)); // refused: brace
    send(ready ? std::nullopt : std::optional<QString>(name), co_await std::move(t)); // refused: ternary
}

QCoro::Generator<QString> Shell::generated()
{
    try {
        co_yield label(); // refused: try
        co_yield QString("x"); // refused: try
        co_yield current;
    } catch (...) {
    }
    co_yield Options {true, path}; // refused: brace
}

QCoro::Task<> Shell::conditionals()
{
    // The three shapes the tree held: a conditional's result built as a temporary in the operand.
    co_await storage->saveCredential(std::move(cred), hasProfile() ? id : std::nullopt); // refused: ternary
    co_await box().put(key, extension == u"m3u8" ? QStringLiteral("m3u8") : QStringLiteral("ts")); // refused: ternary
    co_await provider()->setExtension(value == 1 ? QStringLiteral("m3u8") : QStringLiteral("ts")); // refused: ternary
    co_await save(ready ? name : other); // refused: ternary
    co_await save(ready ? Mode::light : fallback()); // refused: ternary
}
