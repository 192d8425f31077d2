#pragma once

// Waiting for a QObject's next signal in a coroutine. A plain QCoro signal wait never resumes
// when its sender is destroyed first, so the waiting frame (and every frame awaiting it) stays
// suspended and unreachable for good; this one resumes then too, and says which happened.

#include <QObject>

#include <coroutine>
#include <functional>
#include <memory>

namespace orvanel {

class SignalWait {
public:
    using Connect = std::function<void(QObject *context, std::function<void()> fire)>;

    // `connect` ties the awaited signal to `fire`, with `context` as the receiver.
    SignalWait(QObject *sender, const Connect &connect);

    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> h) noexcept;
    // True when the signal came (the sender may have gone since), false when the sender was
    // destroyed first. The waiter resumes on a later turn of the event loop either way, never
    // inside the emission or the destructor. OperationCancelled when the application's close
    // ended the wait.
    bool await_resume();

private:
    // Shared, so a copy of the awaiter (g++ copies an lvalue one) waits on the same state.
    struct State;
    std::shared_ptr<State> m_state;
};

// `co_await` the result (name it first): true when `sender` emitted `signal`, false when it
// was destroyed before.
template<typename Sender, typename Signal> SignalWait nextSignal(Sender *sender, Signal signal)
{
    return SignalWait(sender, [sender, signal](QObject *context, std::function<void()> fire) {
        QObject::connect(sender, signal, context, [fire = std::move(fire)] { fire(); });
    });
}

} // namespace orvanel
