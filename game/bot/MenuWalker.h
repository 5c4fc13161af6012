#pragma once
// MenuWalker: the bot between missions. It walks the privacy screen and the menus by finger,
// reading only what they show (texts, shown buttons, open panels), and spends its cash in the
// gun screen by one simple policy:
//  - a gun is judged by its shown ratings, damage x fire rate; one with no magazine (the
//    knife) is left alone, the bot plays with guns;
//  - it buys the best-rated gun it can afford with cash that beats its best gun; a gun whose
//    purchase question asks for gold is declined: gold is kept, so the runs show that no
//    mission needs it;
//  - it equips its best gun (showing an owned gun equips it);
//  - with nothing better to buy it buys upgrade levels for that gun, the cheapest first,
//    while the cash left stays at least half the price of the next better gun;
//  - the shop's packs (heals, grenades, cash, gold) cost real money: it buys none.
// Then Play, and the mission screen's Start.

#include <array>
#include <coroutine>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/button.h"

namespace game::bot {

/// A coroutine the walker resumes frame by frame; awaiting one runs it to its end.
class MenuStep {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;
        MenuStep get_return_object() { return MenuStep(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept {
            struct Back {
                bool await_ready() noexcept { return false; }
                std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                    auto c = h.promise().continuation;
                    return c ? c : std::noop_coroutine();
                }
                void await_resume() noexcept {}
            };
            return Back{};
        }
        void return_void() {}
        void unhandled_exception() { throw; }
    };
    explicit MenuStep(std::coroutine_handle<promise_type> h) : h_(h) {}
    MenuStep(MenuStep&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    MenuStep& operator=(MenuStep&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    MenuStep(const MenuStep&) = delete;
    ~MenuStep() {
        if (h_) h_.destroy();
    }
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
        h_.promise().continuation = parent;
        return h_;
    }
    void await_resume() const noexcept {}
    std::coroutine_handle<promise_type> handle() const { return h_; }

private:
    std::coroutine_handle<promise_type> h_;
};

class MenuWalker {
public:
    static constexpr int kGuns = 14;

    /// One frame in the menus (the splash, privacy screen, main menu and its screens).
    void tick(engine::World& world);
    /// A new visit to the menus: shop again before the next start.
    void new_visit(int after_mission);

    /// What the bot did, one line each ("bought gun=3 price=4000 cash_left=1500"), since
    /// the last take.
    std::vector<std::string> take_log();
    /// The gun it would buy next (the cheapest better one), -1 when none; set by each visit.
    int wanted_gun() const { return wanted_; }
    /// The gun it equipped on its last visit (-1 before one).
    int equipped_gun() const { return equipped_; }

private:
    struct Gun {
        bool seen = false;
        bool owned = false;
        int price = 0;
        int mag = 0, damage = 0, rate = 0;  // shown ratings, percent
        enum class Currency { Unknown, Cash, Gold } currency = Currency::Unknown;
        int rating() const { return mag > 0 ? damage * rate : 0; }
    };

    struct Frames {
        MenuWalker* w;
        int n;
        bool await_ready() const noexcept { return n <= 0; }
        void await_suspend(std::coroutine_handle<> h) noexcept {
            w->wait_ = n - 1;
            w->leaf_ = h;
        }
        void await_resume() const noexcept {}
    };
    Frames frames(int n) { return Frames{this, n}; }

    MenuStep run();
    MenuStep visit();
    MenuStep survey();
    MenuStep buy_guns();
    MenuStep upgrade(int gun);
    MenuStep wait_shown(const char* name, int max_frames);

    engine::GameObject* shown_object(const std::string& name) const;
    engine::Button* shown_button(const std::string& name) const;
    bool press(const std::string& name);
    std::string text_of(const std::string& name) const;
    int number_of(const std::string& name) const;
    int cash() const { return number_of("CashTXT"); }
    int best_owned() const;
    int next_better(int than) const;
    void log(std::string line);

    engine::World* world_ = nullptr;
    MenuStep top_{std::coroutine_handle<MenuStep::promise_type>{}};
    std::coroutine_handle<> leaf_;
    int wait_ = 0;
    bool shopped_ = false;
    int after_mission_ = -1;
    int wanted_ = -1, equipped_ = -1;
    std::array<Gun, kGuns> guns_{};
    std::vector<std::string> log_;
};

}  // namespace game::bot
