// Full expressions, casts and conditionals the rule accepts. This file is read, never compiled.

enum class Mode { light, dark };

struct Flight {
    struct Waiter {
        std::shared_ptr<State> state;
    };
};
struct Race {
    struct Waiter {
        Race &race;
    };
};

#define AWAIT(task) co_await task

QCoro::Task<QList<QVariantMap>> Shell::afterTheWait()
{
    try {
        co_await static_cast<QCoro::Task<> &&>(task);
        co_await std::forward<QCoro::Task<> &&>(task);
        co_await static_cast<const Awaitable &>(awaitable);
        // What takes the result is made after the wait: a call whose one argument is the co_await,
        // the left side of an assignment (evaluated after its right side), a call on the result.
        const std::optional<QString> url = cleanArtworkUrl(co_await std::move(task));
        out.append(co_await std::move(first));
        writers[i] = co_await std::move(opening);
        categoriesFor(kind) = co_await std::move(fetching);
        const auto movies = std::make_shared<const QList<Movie>>(co_await std::move(wait));
        if (const bool framed = co_await std::move(pending); !framed || !alive(self))
            co_return {};
        for (const Source &source : co_await std::move(waiting))
            use(source);
        switch (co_await std::move(lookup)) {
        default:
            break;
        }
        co_await Race::Waiter {*race};
        AWAIT(std::move(pending));
        co_return (co_await std::move(list)).value_or(QList<QVariantMap> {});
    } catch (...) {
    }
    if (ready())
        co_await std::move(pending);
    co_return (co_await std::move(list)).value_or(QList<QVariantMap> {});
}

QCoro::Task<> Shell::conditionals(bool allowed, int megabytes)
{
    co_await sleepFor(clock, Millis(mine == 1 ? 1000 : 10));
    co_await put(key, static_cast<qlonglong>(allowed ? megabytes : 48));
    co_await setBuffer(fits ? static_cast<int>(*parsed) : 48);
    co_await setMode(on ? Mode::light : Mode::dark);
    const QString extension = value == 1 ? QStringLiteral("m3u8") : QStringLiteral("ts");
    co_await setExtension(extension);
}

// `operator co_await` is no wait.
struct Latch {
    auto operator co_await() { return Awaiter {*this}; }
};
