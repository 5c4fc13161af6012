#pragma once
// A UI event with listeners that run in the order they were added.
//
// Listeners may add or remove listeners (even all of them) while the event runs: the run
// that is under way calls the listeners that were there when it began, and the changes
// apply from the next run. A listener may also fire the event again (a slider listener
// that moves its own slider); that nested run sees the changes made so far.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class... A>
class UiEvent {
public:
    using Listener = std::function<void(A...)>;

    /// Returns an id for remove_listener.
    int add_listener(Listener f) {
        items_.push_back(Item{++last_id_, std::make_shared<Listener>(std::move(f))});
        return last_id_;
    }
    void remove_listener(int id) {
        for (auto it = items_.begin(); it != items_.end(); ++it)
            if (it->id == id) {
                items_.erase(it);
                return;
            }
    }
    void remove_all_listeners() { items_.clear(); }
    int listener_count() const { return static_cast<int>(items_.size()); }

    void invoke(A... args) {
        // The outermost run reuses one snapshot buffer, so firing an event does not allocate
        // once the buffer has grown; nested runs take their own copy.
        if (running_) {
            std::vector<std::shared_ptr<Listener>> copy;
            copy.reserve(items_.size());
            for (auto& i : items_) copy.push_back(i.fn);
            for (auto& f : copy) (*f)(args...);
            return;
        }
        running_ = true;
        snapshot_.clear();
        for (auto& i : items_) snapshot_.push_back(i.fn);
        for (std::size_t i = 0; i < snapshot_.size(); ++i) (*snapshot_[i])(args...);
        snapshot_.clear();
        running_ = false;
    }

private:
    struct Item {
        int id;
        std::shared_ptr<Listener> fn;
    };
    std::vector<Item> items_;
    std::vector<std::shared_ptr<Listener>> snapshot_;
    bool running_ = false;
    int last_id_ = 0;
};

}  // namespace engine
