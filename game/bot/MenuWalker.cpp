/*
 * Drives the menus as a coroutine that advances from the game's frame tick. tick() starts run()
 * when no coroutine exists, then resumes leaf_, the innermost suspended step, once wait_ has
 * counted down. run() deals with whatever screen is up and hands over to visit(), which surveys
 * the guns, buys, equips, upgrades and starts the mission. The steps share guns_ and the screen
 * itself: prices and ratings are read for the gun last pressed, so the order of presses and reads
 * matters. new_visit() drops the coroutine but keeps guns_, so a gun once found to want gold is
 * not tried again.
 */
#include "game/bot/MenuWalker.h"

#include <algorithm>
#include <cstdlib>

#include "engine/automation/object_path.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"

namespace game::bot {

namespace {

// "Buy 250", "4000", "40%": the first number in a shown text, -1 when there is none.
int first_number(const std::string& s) {
    // A minus sign is passed over, which leaves -1 free to mean that no number was found.
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] >= '0' && s[i] <= '9') return static_cast<int>(std::strtol(s.c_str() + i, nullptr, 10));
    return -1;
}

// Shares its index with kStatNames: upgrade() presses one and logs the other, so a reordering must
// change both.
constexpr const char* kUpgradeRows[] = {"UpgradeMagCapBTN", "UpgradeDamageBTN", "UpgradeFireRateBTN"};
constexpr const char* kStatNames[] = {"magazine", "damage", "fire_rate"};

}  // namespace

void MenuWalker::tick(engine::World& world) {
    world_ = &world;
    if (!top_.handle()) {
        top_ = run();
        leaf_ = top_.handle();
    }
    // frames(n) stores n - 1 here, so the step resumes on the nth tick after it suspended:
    // frames(3) lets two ticks pass and resumes on the third.
    if (wait_ > 0) {
        --wait_;
        return;
    }
    if (!leaf_) return;
    auto h = leaf_;
    // Cleared before resuming, because the resumed step stores its next suspension point in leaf_;
    // clearing afterwards would lose it and stall the walker.
    leaf_ = {};
    h.resume();
}

// Replacing top_ destroys run()'s frame and, with it, the nested steps it is awaiting. It must
// therefore be called from outside the coroutine, and leaf_ must be cleared too, since it points
// into a destroyed frame.
void MenuWalker::new_visit(int after_mission) {
    // Whatever the last visit was doing belongs to a scene that is gone.
    top_ = MenuStep(std::coroutine_handle<MenuStep::promise_type>{});
    leaf_ = {};
    wait_ = 0;
    shopped_ = false;
    after_mission_ = after_mission;
}

std::vector<std::string> MenuWalker::take_log() {
    std::vector<std::string> out;
    out.swap(log_);
    return out;
}

void MenuWalker::log(std::string line) {
    engine::log::info("menu walker: " + line);
    log_.push_back(std::move(line));
}

engine::GameObject* MenuWalker::shown_object(const std::string& name) const {
    if (!world_) return nullptr;
    for (engine::GameObject* go : engine::objects_named(*world_, name))
        if (go->active_in_hierarchy()) return go;
    return nullptr;
}

// Goes on past active objects of that name that carry no Button, so the result may sit on a
// different object than shown_object() returns.
engine::Button* MenuWalker::shown_button(const std::string& name) const {
    if (!world_) return nullptr;
    for (engine::GameObject* go : engine::objects_named(*world_, name))
        if (go->active_in_hierarchy())
            if (auto* b = go->get_component<engine::Button>()) return b;
    return nullptr;
}

// True only when the click was delivered and finger_click() returned an empty string. A hidden
// button, no UI system or a non-empty answer gives false, which callers use to retry or give up.
// world_ is not null past the first check, as shown_button() found something in it.
bool MenuWalker::press(const std::string& name) {
    engine::Button* b = shown_button(name);
    if (!b) return false;
    auto* ui = world_->find_system<engine::UiSystem>();
    return ui && ui->finger_click(*b).empty();
}

// The object's own text wins over a child's. With nothing shown the result is empty, which
// number_of() turns into -1, so cash() is -1 while no balance is on screen.
std::string MenuWalker::text_of(const std::string& name) const {
    engine::GameObject* go = shown_object(name);
    if (!go) return {};
    if (auto* t = go->get_component<engine::Text>()) return t->text;
    if (auto* t = go->get_component_in_children<engine::Text>(false)) return t->text;
    return {};
}

int MenuWalker::number_of(const std::string& name) const { return first_number(text_of(name)); }

int MenuWalker::best_owned() const {
    int best = -1;
    for (int k = 0; k < kGuns; ++k) {
        const Gun& g = guns_[static_cast<std::size_t>(k)];
        // Guns rated 0 never qualify, and the strict comparison keeps the lower number on a tie.
        if (g.owned && g.rating() > 0 && (best < 0 || g.rating() > guns_[static_cast<std::size_t>(best)].rating()))
            best = k;
    }
    return best;
}

// The cheapest gun, not known to want gold, rated above gun `than`.
int MenuWalker::next_better(int than) const {
    // With no gun to beat the bar is 0, which still shuts out guns rated 0, such as one without a
    // magazine.
    const int bar = than >= 0 ? guns_[static_cast<std::size_t>(than)].rating() : 0;
    int pick = -1;
    for (int k = 0; k < kGuns; ++k) {
        const Gun& g = guns_[static_cast<std::size_t>(k)];
        if (!g.seen || g.owned || g.currency == Gun::Currency::Gold || g.rating() <= bar) continue;
        if (pick < 0 || g.price < guns_[static_cast<std::size_t>(pick)].price) pick = k;
    }
    return pick;
}

// Gives up quietly after max_frames; the caller goes on, and its next press simply fails. The
// coroutine keeps the bare pointer, so name must outlive the wait; the callers pass literals.
MenuStep MenuWalker::wait_shown(const char* name, int max_frames) {
    for (int i = 0; i < max_frames && !shown_object(name); ++i) co_await frames(1);
}

MenuStep MenuWalker::run() {
    for (;;) {
        // A full-screen ad over the menus: closed once its close button takes a finger.
        if (press("TestAdCloseBTN")) {
            co_await frames(10);
            continue;
        }
        // A new install asks first; the menus' first-run set-up then starts the tutorial itself.
        if (press("PrivacyYesBTN")) {
            co_await frames(30);
            continue;
        }
        // Still on the mission screen a second after its start was pressed (an ad took the
        // press): press it again.
        if (shopped_ && shown_button("MissionSelectBTN")) {
            co_await frames(60);
            if (press("MissionSelectBTN")) co_await frames(30);
            continue;
        }
        // shopped_ turns true only at the end of visit(), so a visit that could not open the gun
        // screen is tried again on a later pass.
        if (!shopped_ && shown_object("MainMenu")) {
            co_await frames(10);  // the menus settle (the header's balances, the map)
            co_await visit();
            continue;
        }
        co_await frames(5);
    }
}

MenuStep MenuWalker::visit() {
    if (!press("WeaponBTN")) co_return;
    co_await wait_shown("GunSelection", 120);
    co_await frames(3);
    co_await survey();
    co_await buy_guns();

    // The best owned gun on display last: it is the one carried into the mission.
    const int best = best_owned();
    if (best >= 0) {
        // Another gun is pressed first so that the press on the best one changes the display even
        // if it was already showing: best 0 goes 1 then 0, best 5 goes 0 then 5.
        const int other = best == 0 ? 1 : 0;
        press("GunButton_" + std::to_string(other));
        co_await frames(2);
        press("GunButton_" + std::to_string(best));
        co_await frames(2);
        equipped_ = best;
        co_await upgrade(best);
    }
    // Worked out after the upgrades, because a higher rating raises the bar and may rule out the
    // gun that was next before.
    wanted_ = next_better(best);
    log("visit after_mission=" + std::to_string(after_mission_) + " gun=" + std::to_string(best) +
        " wants=" + std::to_string(wanted_) + " cash=" + std::to_string(cash()));

    // Play, then the mission screen's start.
    for (int i = 0; i < 10 && !press("GunSelectBTN"); ++i) co_await frames(3);
    co_await wait_shown("MissionSelection", 120);
    co_await frames(3);
    for (int i = 0; i < 10 && !press("MissionSelectBTN"); ++i) co_await frames(3);
    // Set even if all ten presses failed; run() then keeps pressing for as long as the start
    // button is shown.
    shopped_ = true;
}

MenuStep MenuWalker::survey() {
    for (int k = 0; k < kGuns; ++k) {
        Gun& g = guns_[static_cast<std::size_t>(k)];
        // A gun whose button cannot be pressed keeps what an earlier visit read.
        if (!press("GunButton_" + std::to_string(k))) continue;
        co_await frames(2);
        g.seen = true;
        g.owned = !shown_object("LockedSystem");
        // A text without a number reads as -1 and is stored as 0; a magazine of 0 makes the rating
        // 0, which keeps the gun out of every choice.
        g.price = std::max(number_of("GunPriceText"), 0);
        g.mag = std::max(number_of("MagCapT"), 0);
        g.damage = std::max(number_of("DamageT"), 0);
        g.rate = std::max(number_of("FireRateT"), 0);
    }
}

MenuStep MenuWalker::buy_guns() {
    // Every round that continues has marked its pick as owned or as wanting gold, so no gun is
    // picked twice and kGuns rounds are enough.
    for (int round = 0; round < kGuns; ++round) {
        const int best = best_owned();
        const int bar = best >= 0 ? guns_[static_cast<std::size_t>(best)].rating() : 0;
        const int have = cash();
        int pick = -1;
        for (int k = 0; k < kGuns; ++k) {
            const Gun& g = guns_[static_cast<std::size_t>(k)];
            // An unreadable balance is -1, below any stored price, so nothing is bought then.
            if (!g.seen || g.owned || g.currency == Gun::Currency::Gold || g.rating() <= bar || g.price > have) continue;
            // Takes the highest rating, unlike next_better(), which takes the lowest price. With
            // 5000 in cash, a gun rated 4200 at 4000 beats one rated 3000 at 2500.
            if (pick < 0 || g.rating() > guns_[static_cast<std::size_t>(pick)].rating()) pick = k;
        }
        if (pick < 0) co_return;
        Gun& g = guns_[static_cast<std::size_t>(pick)];
        press("GunButton_" + std::to_string(pick));
        co_await frames(2);
        if (!press("BuyGUNBTN")) co_return;
        co_await frames(3);
        if (shown_object("NotEounghPanal")) {
            // Too dear in the currency it wants: it asks for gold the bot does not have.
            g.currency = Gun::Currency::Gold;
            press("NotEounghOkBTN");
            co_await frames(3);
            continue;
        }
        if (!shown_object("BuyPanal")) co_return;
        const std::string question = text_of("BuyText");
        if (question.find("(Gold") != std::string::npos) {
            g.currency = Gun::Currency::Gold;
            press("NoBTN");
            co_await frames(3);
            continue;
        }
        g.currency = Gun::Currency::Cash;
        press("YesBTN");
        co_await frames(3);
        // The lock vanishing from the displayed gun is the proof of purchase; if it stays, buying
        // ends for this visit.
        g.owned = !shown_object("LockedSystem");
        if (!g.owned) co_return;
        log("bought after_mission=" + std::to_string(after_mission_) + " gun=" + std::to_string(pick) +
            " price=" + std::to_string(g.price) + " cash_left=" + std::to_string(cash()));
    }
}

MenuStep MenuWalker::upgrade(int gun) {
    const int next = next_better(gun);
    // Half the next gun's price is held back: at 4000 the reserve is 2000, so with 2600 in cash an
    // upgrade at 600 passes and one at 601 does not.
    const int reserve = next >= 0 ? guns_[static_cast<std::size_t>(next)].price / 2 : 0;
    // Nothing better to buy now: a gun in reach would have been bought above.
    if (!press("UpgradeBTN")) co_return;
    co_await wait_shown("UpgradePanal", 30);
    for (int n = 0; n < 15; ++n) {
        co_await frames(2);
        const int have = cash();
        int pick = -1, price = 0;
        for (int s = 0; s < 3; ++s) {
            if (!shown_button(kUpgradeRows[s])) continue;
            const int p = number_of(kUpgradeRows[s]);
            // A row without a number gives -1 and is skipped. Cash and prices are read afresh on
            // each pass, as the last purchase changed them.
            if (p <= 0 || have - p < reserve) continue;
            if (pick < 0 || p < price) {
                pick = s;
                price = p;
            }
        }
        if (pick < 0) break;
        if (!press(kUpgradeRows[pick])) break;
        co_await frames(3);
        if (!press("YesBTN")) break;
        co_await frames(3);
        log(std::string("upgraded after_mission=") + std::to_string(after_mission_) + " gun=" + std::to_string(gun) +
            " stat=" + kStatNames[pick] + " price=" + std::to_string(price) + " cash_left=" + std::to_string(cash()));
    }
    press("UpgradeCloseBTN");
    co_await frames(3);
    // The ratings grew: read the gun again.
    Gun& g = guns_[static_cast<std::size_t>(gun)];
    // These texts belong to the gun on display, so this relies on visit() having pressed this
    // gun's button last.
    g.mag = std::max(number_of("MagCapT"), 0);
    g.damage = std::max(number_of("DamageT"), 0);
    g.rate = std::max(number_of("FireRateT"), 0);
}

}  // namespace game::bot
