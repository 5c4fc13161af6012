#include "engine/platform/background.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <thread>

namespace engine {
namespace {

struct Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> jobs;
    bool busy = false;

    Worker() {
        // Never joined: a process may end while a job runs, and no exit path should wait for it.
        std::thread([this] { loop(); }).detach();
    }
    void loop() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return !jobs.empty(); });
                job = std::move(jobs.front());
                jobs.pop_front();
                busy = true;
            }
            // Jobs report their own failures in their results; one that throws must not end the worker.
            try {
                job();
            } catch (...) {
            }
            job = nullptr;  // its captures go before the worker reads as idle
            std::lock_guard lock(mutex);
            busy = false;
            if (jobs.empty()) idle.notify_all();
        }
    }
};

Worker& worker() {
    static Worker* w = new Worker;  // outlives static destruction: the thread still uses it
    return *w;
}

}  // namespace

void run_in_background(std::function<void()> job) {
    Worker& w = worker();
    {
        std::lock_guard lock(w.mutex);
        w.jobs.push_back(std::move(job));
    }
    w.wake.notify_one();
}

bool wait_for_background(int timeout_ms) {
    Worker& w = worker();
    std::unique_lock lock(w.mutex);
    return w.idle.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return w.jobs.empty() && !w.busy; });
}

}  // namespace engine
