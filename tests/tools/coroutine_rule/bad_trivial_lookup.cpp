// Braced awaiters whose type only looks trivial. This file is read, never compiled.

// An attribute in front of a member.
struct AttributedAwaiter {
    [[no_unique_address]] std::shared_ptr<State> state;
    bool await_ready() const noexcept { return false; }
};

// Members of a nested anonymous struct, and of a nested struct with a declarator after it.
struct NestedAwaiter {
    struct {
        std::shared_ptr<State> state;
    } held;
};
struct UnionAwaiter {
    union {
        QString text;
        int number;
    };
};

// A macro before a member, without a semicolon of its own.
struct GuardedAwaiter {
    Q_DISABLE_COPY_MOVE(GuardedAwaiter)
    std::shared_ptr<State> state;
};

// One trivial and one non-trivial type of the same name in two classes: the qualified use reads
// its own, and an unqualified one both.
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

// A namesake local to another function does not make the header's (unseen here) type trivial.
void unrelated()
{
    struct Outcome {
        int *value;
    };
}

// An enum and a class of the same name in two scopes.
namespace first {
enum class Signal { on, off };
}
namespace second {
struct Signal {
    QString name;
};
} // namespace second

QCoro::Task<> Shell::awaiters()
{
    co_await AttributedAwaiter {state}; // refused: brace
    co_await NestedAwaiter {held}; // refused: brace
    co_await UnionAwaiter {}; // refused: brace
    co_await GuardedAwaiter {state}; // refused: brace
    co_await Flight::Waiter {state}; // refused: brace
    co_await Waiter {state}; // refused: brace
    co_await Outcome {&value}; // refused: brace
    co_await Signal {name}; // refused: brace
    co_await struct_alignas(Sealed {state}); // refused: brace
}

struct alignas(16) Sealed {
    std::shared_ptr<State> state;
};
