/*
 * Composes profile keys, passes reads and writes on to the preference store, and guards changes to
 * currencies, consumables, guns and paints. The guarded changes are built on get_int() and
 * set_int(). Purchases and rewards open a Transaction before their first write, so that payment
 * and goods are kept together. add_amount() and try_spend() open none of their own and rely on the
 * caller for that.
 */
#include "game/common/profile_keys.h"

#include <climits>

#include "engine/platform/prefs.h"

namespace game::profile {

std::string gun_unlocked_key(int gun) { return std::to_string(gun) + std::string(kIsGunUnlockedSuffix); }
std::string gun_new_key(int gun) { return std::to_string(gun) + std::string(kIsGunNewSuffix); }

std::string gun_paint_key(std::string_view gun_name) {
    std::string k(gun_name);
    k += kPaintsSuffix;
    return k;
}

// For a gun named "MP5" and paint 2 the key is "MP5Paints2Isunlocked".
std::string gun_paint_unlocked_key(std::string_view gun_name, int paint) {
    std::string k = gun_paint_key(gun_name);
    k += std::to_string(paint);
    k += kIsunlockedSuffix;
    return k;
}

int get_int(std::string_view key, int fallback) { return engine::Prefs::get_int(key, fallback); }
float get_float(std::string_view key, float fallback) { return engine::Prefs::get_float(key, fallback); }
std::string get_string(std::string_view key, std::string_view fallback) {
    return engine::Prefs::get_string(key, fallback);
}
void set_int(std::string_view key, int value) { engine::Prefs::set_int(key, value); }
void set_float(std::string_view key, float value) { engine::Prefs::set_float(key, value); }
void set_string(std::string_view key, std::string_view value) { engine::Prefs::set_string(key, value); }

int ensure_non_negative(std::string_view key, int start) {
    // The default of -1 makes an absent key look negative, so one test covers both cases. A stored
    // 0 is kept: a player who has spent all their cash is not given the starting sum again.
    int v = get_int(key, -1);
    if (v < 0) {
        set_int(key, start);
        return start;
    }
    return v;
}

void menu_first_run_setup() {
    engine::Prefs::Transaction t;
    ensure_non_negative(kMissionId, kStartMission);
    ensure_non_negative(kPlayerCash, kStartCash);
    ensure_non_negative(kPlayerGold, kStartGold);
    ensure_non_negative(kPlayerGernades, kStartGernades);
    ensure_non_negative(kPlayerHeals, kStartHeals);
    unlock_gun(0);
    t.commit();
}

int mission_first_run_setup() { return ensure_non_negative(kMissionId, kStartMission); }

void set_tutorial_entry_consumables() {
    engine::Prefs::Transaction t;
    set_int(kPlayerHeals, kTutorialEntryHeals);
    set_int(kPlayerGernades, kTutorialEntryGernades);
    t.commit();
}

void reset_consumables_after_tutorial() {
    engine::Prefs::Transaction t;
    set_int(kPlayerHeals, kStartHeals);
    set_int(kPlayerGernades, kStartGernades);
    t.commit();
}

void unlock_gun(int gun) { set_int(gun_unlocked_key(gun), 1); }

bool is_gun_unlocked(int gun) { return get_int(gun_unlocked_key(gun), 0) == 1; }

void grant_gun(int gun) {
    // Must come before unlock_gun(); afterwards the gun would count as owned and never be marked
    // new.
    if (!is_gun_unlocked(gun)) set_int(gun_new_key(gun), 1);
    unlock_gun(gun);
}

bool is_gun_new(int gun) { return get_int(gun_new_key(gun), 0) == 1 && is_gun_unlocked(gun); }

void clear_gun_new(int gun) {
    // Writes only when the flag is set, so calling this for a gun already seen leaves the store
    // alone.
    if (get_int(gun_new_key(gun), 0) != 0) set_int(gun_new_key(gun), 0);
}

int add_amount(std::string_view key, int amount) {
    int v = get_int(key, 0);
    if (amount < 0) return v;
    // A long-lived profile buying many packs must not wrap into debt.
    long long sum = static_cast<long long>(v) + amount;
    // Only the upper end needs a test, since amount is not negative here. INT_MAX - 10 plus 500 is
    // stored as INT_MAX.
    int stored = sum > INT_MAX ? INT_MAX : static_cast<int>(sum);
    set_int(key, stored);
    return stored;
}

bool try_spend(std::string_view key, int amount) {
    if (amount < 0) return false;
    int v = get_int(key, 0);
    // With 500 held, a price of 600 is refused and 500 stays. Past this test v - amount lies
    // between 0 and v, so it cannot overflow.
    if (v < amount) return false;
    set_int(key, v - amount);
    return true;
}

bool pay_reward(int cash, int gold) {
    engine::Prefs::Transaction t;
    add_amount(kPlayerCash, cash);
    add_amount(kPlayerGold, gold);
    return t.commit();
}

bool buy_gun(int gun, int price, bool with_gold) {
    engine::Prefs::Transaction t;
    // Payment comes first: when it is refused, the function returns with nothing written and the
    // gun still locked.
    if (!try_spend(with_gold ? kPlayerGold : kPlayerCash, price)) return false;
    unlock_gun(gun);
    return t.commit();
}

bool buy_paint(std::string_view gun_name, int paint, int price) {
    engine::Prefs::Transaction t;
    if (!try_spend(kPlayerGold, price)) return false;
    // Ownership has one key per paint, while the paint shown is a single index per gun, so buying
    // paint 2 leaves earlier paints owned.
    set_int(gun_paint_unlocked_key(gun_name, paint), 1);
    set_int(gun_paint_key(gun_name), paint);
    return t.commit();
}

}  // namespace game::profile
