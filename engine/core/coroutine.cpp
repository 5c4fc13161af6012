/*
 * Suspends coroutines by recording in each one's promise what it waits for. The free functions
 * fill in only the kind and its duration or predicate; frame number and deadline come from the
 * world's clock at the moment of suspension. Awaiting another coroutine hands its frame to the
 * world and leaves the parent waiting on a shared state whose done flag marks the end. A Coroutine
 * owns its frame until release() empties it, so frames destroyed here were never handed over.
 */
#include "engine/core/coroutine.h"

#include <exception>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

void Coroutine::promise_type::unhandled_exception() {
    try {
        // Rethrown only to reach what(); the exception ends here and does not reach whoever
        // resumed the coroutine.
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        log::error(str("coroutine ended by an exception: ", e.what()));
    } catch (...) {
        log::error("coroutine ended by an exception");
    }
}

Coroutine& Coroutine::operator=(Coroutine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Coroutine::~Coroutine() {
    if (h_) h_.destroy();
}

Coroutine::ChildAwaiter Coroutine::operator co_await() && {
    ChildAwaiter a;
    a.child = release();
    // A placeholder state so await_ready says "not ready"; replaced when adopted.
    a.state = a.child ? std::make_shared<CoroutineState>() : nullptr;
    return a;
}

bool Coroutine::ChildAwaiter::await_suspend(Handle parent) {
    Behaviour* owner = parent.promise().owner;
    state = World::current().adopt_coroutine(owner, child);
    // A child that never waits has already ended inside the adoption. Returning false then resumes
    // the parent at once, its wait untouched.
    if (state->done) return false;
    parent.promise().wait.kind = CoroutineWait::Kind::Other;
    parent.promise().wait.other = state;
    return true;
}

void CoroutineHandle::Awaiter::await_suspend(Coroutine::Handle h) const {
    h.promise().wait.kind = CoroutineWait::Kind::Other;
    h.promise().wait.other = state;
}

void WaitAwaiter::await_suspend(Coroutine::Handle h) {
    CoroutineWait w = wait;
    Clock& c = World::current().clock();
    switch (w.kind) {
        case CoroutineWait::Kind::Frame: w.frame = c.frame_count(); break;
        // Counted from the suspension: seconds(1.5f) awaited at game time 10 gives until = 11.5.
        case CoroutineWait::Kind::GameTime: w.until = c.time() + seconds; break;
        case CoroutineWait::Kind::RealTime: w.until = c.unscaled_time() + seconds; break;
        default: break;
    }
    h.promise().wait = std::move(w);
}

WaitAwaiter next_frame() {
    WaitAwaiter a;
    a.wait.kind = CoroutineWait::Kind::Frame;
    return a;
}

WaitAwaiter seconds(float s) {
    WaitAwaiter a;
    a.wait.kind = CoroutineWait::Kind::GameTime;
    a.seconds = s;
    return a;
}

WaitAwaiter real_seconds(float s) {
    WaitAwaiter a;
    a.wait.kind = CoroutineWait::Kind::RealTime;
    a.seconds = s;
    return a;
}

WaitAwaiter until_predicate(std::function<bool()> pred) {
    WaitAwaiter a;
    a.wait.kind = CoroutineWait::Kind::Until;
    a.wait.pred = std::move(pred);
    return a;
}

}  // namespace engine
