// Macros are read expanded, where they are used; a block after a function-like macro stays in
// the try around it. This file is read, never compiled.

struct Options {
    bool skipAuth = false;
    QString path;
};

#define SAVE_LABEL co_await save(label())
#define AWAIT(task) co_await task
#define DEFAULT_OPTIONS                                                                                                \
    Options                                                                                                            \
    {                                                                                                                  \
        true, QString()                                                                                                \
    }
#define FOR_EACH_PENDING(item, list) for (auto &item : list)
#define SAVE_AND_RETURN(id)                                                                                            \
    co_await store.save(id);                                                                                           \
    co_return

QCoro::Task<> Shell::macros()
{
    try {
        SAVE_LABEL; // refused: try
        AWAIT(save(id)); // refused: try
        AWAIT(std::move(pending));
        SAVE_AND_RETURN(id); // refused: try
    } catch (...) {
    }
    co_await send(DEFAULT_OPTIONS); // refused: brace
}

QCoro::Task<> Shell::loopMacros()
{
    try {
        FOR_EACH_PENDING(item, items)
        {
            co_await save(item); // refused: try
        }
        // A loop macro defined elsewhere (not seen): its block is no function body either.
        Q_FOREVER_EACH(item, items)
        {
            co_await save(item); // refused: try
        }
        QCOMPARE_EVENTUALLY(count, 2)
        {
            co_await store.flush(); // refused: try
        }
    } catch (...) {
    }
}

#undef AWAIT
#define AWAIT(task) task

QCoro::Task<> Shell::undefined()
{
    try {
        co_await AWAIT(save(id)); // refused: try
    } catch (...) {
    }
}
