#pragma once
// Timed sequences as C++20 coroutines owned by a behaviour.
//
//   Coroutine Door::open() {
//       play("open");
//       co_await seconds(1.5f);        // game time: stops while the time scale is 0
//       co_await real_seconds(0.2f);   // real time: keeps running
//       co_await next_frame();
//       co_await until([&] { return done; });
//       co_await close();              // runs another coroutine and waits for its end
//   }
//   start_coroutine(open());
//
// Starting one runs it at once up to its first wait. Afterwards it resumes in the
// coroutine phase of a later frame. Deactivating or destroying the owner's object stops
// it; disabling only the behaviour does not.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

namespace engine {

class Behaviour;

/// Shared between a running coroutine and the handles to it.
struct CoroutineState {
    bool done = false;
    bool stop_requested = false;
};

/// What a suspended coroutine is waiting for.
struct CoroutineWait {
    enum class Kind { None, Frame, GameTime, RealTime, Until, Other };
    Kind kind = Kind::None;
    double until = 0.0;          // GameTime / RealTime: clock value to reach
    std::uint64_t frame = 0;     // Frame: the frame it suspended in
    std::function<bool()> pred;  // Until
    std::shared_ptr<CoroutineState> other;  // Other
};

class Coroutine {
public:
    struct promise_type {
        CoroutineWait wait;
        Behaviour* owner = nullptr;

        Coroutine get_return_object() {
            return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Coroutine() = default;
    explicit Coroutine(Handle h) : h_(h) {}
    Coroutine(Coroutine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Coroutine& operator=(Coroutine&& o) noexcept;
    Coroutine(const Coroutine&) = delete;
    ~Coroutine();

    /// Hands the frame over to the scheduler.
    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }
    bool valid() const { return static_cast<bool>(h_); }

    /// `co_await child()` inside another coroutine: start the child for the same owner
    /// and wait until it ends.
    struct ChildAwaiter {
        Handle child;
        std::shared_ptr<CoroutineState> state;
        bool await_ready() const noexcept { return !state || state->done; }
        bool await_suspend(Handle parent);  // false: the child already ended
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() &&;

private:
    Handle h_;
};

/// A handle to a started coroutine; empty handles are never running.
class CoroutineHandle {
public:
    CoroutineHandle() = default;
    explicit CoroutineHandle(std::shared_ptr<CoroutineState> s) : state_(std::move(s)) {}
    bool running() const { return state_ && !state_->done; }
    explicit operator bool() const { return static_cast<bool>(state_); }
    const std::shared_ptr<CoroutineState>& state() const { return state_; }

    struct Awaiter {
        std::shared_ptr<CoroutineState> state;
        bool await_ready() const noexcept { return !state || state->done; }
        void await_suspend(Coroutine::Handle h) const;
        void await_resume() const noexcept {}
    };
    /// `co_await handle` waits until that coroutine ends.
    Awaiter operator co_await() const { return Awaiter{state_}; }

private:
    std::shared_ptr<CoroutineState> state_;
};

struct WaitAwaiter {
    CoroutineWait wait;
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h);
    void await_resume() const noexcept {}
};

/// Resumes in the next frame.
WaitAwaiter next_frame();
/// Resumes after `s` seconds of game time (scaled; frozen at time scale 0).
WaitAwaiter seconds(float s);
/// Resumes after `s` seconds of real time (ignores the time scale).
WaitAwaiter real_seconds(float s);
/// Resumes in the first frame in which `pred` is true (checked once per frame).
WaitAwaiter until_predicate(std::function<bool()> pred);

/// `co_await until([this] { return done; });`
/// GCC 12 destroys a temporary closure inside a co_await expression twice, which corrupts
/// whatever it captured by value (a Ref, a shared_ptr, a string). A temporary closure must
/// therefore be trivially destructible; name a closure that owns things first:
///   auto ready = [req] { return req->is_done(); };
///   co_await until(ready);
template <class F>
WaitAwaiter until(F&& pred) {
    static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_reference_t<F>>,
                  "name this predicate before co_await: a temporary closure that owns objects is destroyed "
                  "twice by GCC 12 (see engine/core/coroutine.h)");
    return until_predicate(std::function<bool()>(std::forward<F>(pred)));
}

}  // namespace engine
