/*
 * Turns changes of the app's state into calls on two listener lists, using one flag to drop
 * repeated switches. Each event passes both lists through call(), which runs the callback its
 * picker selects. Low-memory warnings have no such flag, so repeats run the listeners again.
 */
#include "engine/platform/lifecycle.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

AppLifecycle& AppLifecycle::get() { return World::current().system<AppLifecycle>(); }

int AppLifecycle::add(std::vector<Entry>& list, LifecycleHandlers h) {
    list.push_back({next_token_, std::move(h)});
    // The first listener gets 1, the next 2, whichever list it joins, so a token alone is enough
    // for unlisten().
    return next_token_++;
}

void AppLifecycle::unlisten(int token) {
    for (auto* list : {&game_, &engine_})
        list->erase(std::remove_if(list->begin(), list->end(), [&](const Entry& e) { return e.token == token; }),
                    list->end());
}

template <class Pick>
void AppLifecycle::call(std::vector<Entry>& list, Pick pick) {
    // A copy: a listener may unlisten (or add one) while it runs.
    std::vector<Entry> now = list;
    for (Entry& e : now) {
        // Checked against the live list: a listener removed by an earlier one is skipped, and an
        // empty callback too.
        const bool still = std::any_of(list.begin(), list.end(), [&](const Entry& x) { return x.token == e.token; });
        if (still && pick(e.h)) pick(e.h)();
    }
}

void AppLifecycle::enter_background() {
    if (background_) return;
    // Set before the calls, so listeners see the new state and a nested call returns at once.
    background_ = true;
    log::info("app: entering the background");
    call(game_, [](LifecycleHandlers& h) -> std::function<void()>& { return h.background; });
    call(engine_, [](LifecycleHandlers& h) -> std::function<void()>& { return h.background; });
}

void AppLifecycle::enter_foreground() {
    if (!background_) return;
    background_ = false;
    log::info("app: back in the foreground");
    call(engine_, [](LifecycleHandlers& h) -> std::function<void()>& { return h.foreground; });
    call(game_, [](LifecycleHandlers& h) -> std::function<void()>& { return h.foreground; });
}

void AppLifecycle::low_memory() {
    ++low_memory_count_;
    log::warning("app: the system is low on memory; dropping caches");
    call(game_, [](LifecycleHandlers& h) -> std::function<void()>& { return h.low_memory; });
    call(engine_, [](LifecycleHandlers& h) -> std::function<void()>& { return h.low_memory; });
}

}  // namespace engine
