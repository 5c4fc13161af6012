#pragma once
// The background worker: one thread that runs short, bounded jobs (parsing an answer,
// decoding an image, writing a download) in the order given, so the main thread never
// does them. The caller polls for the result in a later frame; dropping the handle never
// waits for the job.
//
//   auto parsed = engine::in_background([text = std::move(body)] { return parse(text); });
//   while (!parsed->ready()) co_await engine::next_frame();
//   auto value = parsed->take();

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

namespace engine {

/// Queues `job` on the worker. Jobs must not block on the network or wait for the main thread.
void run_in_background(std::function<void()> job);

/// Waits up to `timeout_ms` until every queued job has run; true if they all did. For
/// tests and shutdown paths that are about to remove what the jobs write into.
bool wait_for_background(int timeout_ms);

template <class T>
class Pending {
public:
    bool ready() const {
        std::lock_guard lock(mutex_);
        return value_.has_value();
    }
    /// The result, once ready (moved out: call once).
    T take() {
        std::lock_guard lock(mutex_);
        T v = std::move(*value_);
        value_.reset();
        return v;
    }
    void set(T v) {
        std::lock_guard lock(mutex_);
        value_ = std::move(v);
    }

private:
    mutable std::mutex mutex_;
    std::optional<T> value_;
};

template <class F>
auto in_background(F fn) -> std::shared_ptr<Pending<std::invoke_result_t<F&>>> {
    using T = std::invoke_result_t<F&>;
    auto pending = std::make_shared<Pending<T>>();
    run_in_background([pending, fn = std::move(fn)]() mutable { pending->set(fn()); });
    return pending;
}

}  // namespace engine
