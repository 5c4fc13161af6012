// Weapon slots: ownership from the profile, the first draw, stepping and its spacing.

#include "engine/core/game_object.h"
#include "game/player/weaponselector.h"
#include "player_fixture.h"

using namespace engine;
using player_test::PlayerWorld;

namespace {

// Stands in for a weapon on a slot: counts the selector's messages.
class SlotProbe : public Behaviour {
public:
    // The handlers write to this object's own counters, so a test reads what its slot was told
    // straight from probes.
    SlotProbe() {
        on_message("doNormal", [this](const MessageArg&) { ++draws; });
        on_message("doRetract", [this](const MessageArg&) { ++retracts; });
        on_message("pickAmmo", [this](const MessageArg& a) { picked = arg_as<int>(a); });
    }
    int draws = 0;
    int retracts = 0;
    // -1 means that no pickAmmo message has come.
    int picked = -1;
};

class Selector : public PlayerWorld {
protected:
    // Slots are added inside the batch so that the selector starts with a full Weapons list. Tests
    // set ownership and the equipped gun before calling this, because the first draw follows the
    // profile.
    weaponselector* make(int slots) {
        GameObject* player = GameObject::create("player");
        w().begin_batch();
        auto* s = player->add_component<weaponselector>();
        for (int i = 0; i < slots; ++i) {
            GameObject* g = GameObject::create("slot" + std::to_string(i), player->transform());
            probes.push_back(g->add_component<SlotProbe>());
            s->Weapons.push_back(g->transform());
        }
        w().end_batch();
        return s;
    }
    void own(std::initializer_list<int> slots) {
        for (int i : slots) game::profile::unlock_gun(i);
    }
    // Looks at the slots' objects, not at currentweapon, so it shows what is really drawn: -1 for
    // none, -2 for more than one.
    int active_slot(weaponselector* s) const {
        int found = -1;
        for (std::size_t i = 0; i < s->Weapons.size(); ++i)
            if (s->Weapons[i]->game_object()->active_self()) {
                if (found >= 0) return -2;  // more than one
                found = static_cast<int>(i);
            }
        return found;
    }
    // Indexed like Weapons. The pointers are not owned, so the list must be cleared once the
    // objects behind it are destroyed.
    std::vector<SlotProbe*> probes;
};

TEST_F(Selector, StepsToTheNextOwnedSlotWrappingAround) {
    own({0, 2, 5});
    game::profile::set_int(game::profile::kEquippedWeaponID, 5);
    weaponselector* s = make(8);
    seconds(0.6f);
    ASSERT_EQ(active_slot(s), 5);
    EXPECT_EQ(probes[5]->draws, 1);

    s->SwitchWeaponNP(1);
    EXPECT_EQ(s->currentweapon, 0) << "5 -> 6 -> 7 -> 0";
    EXPECT_EQ(active_slot(s), -1) << "nothing is drawn while switching";
    // Just over the half second of spacing, enough for the next weapon to appear and the next
    // press to count.
    seconds(0.6f);
    EXPECT_EQ(active_slot(s), 0);
    EXPECT_EQ(probes[0]->draws, 1);
}

TEST_F(Selector, TwoPressesWithinHalfASecondSwitchOnce) {
    own({0, 2, 5});
    game::profile::set_int(game::profile::kEquippedWeaponID, 0);
    weaponselector* s = make(8);
    seconds(0.6f);
    s->SwitchWeaponNP(1);
    // Ten frames are about 0.17 s at 60 fps, well inside the spacing. If the second press counted,
    // the slot would be 5, not 2.
    frames(10);
    s->SwitchWeaponNP(1);
    EXPECT_EQ(s->currentweapon, 2);
    seconds(0.6f);
    s->SwitchWeaponNP(1);
    EXPECT_EQ(s->currentweapon, 5) << "a press after the spacing works";
}

TEST_F(Selector, FirstDrawFollowsTheProfile) {
    struct Case {
        int equipped;
        int drawn;
    } cases[] = {{3, 3}, {-1, 2}};  // an unowned equipped gun is still drawn; negative: first owned
    for (const Case& c : cases) {
        SCOPED_TRACE(c.equipped);
        // The last case's probes went with its player.
        probes.clear();
        own({2, 4});
        game::profile::set_int(game::profile::kEquippedWeaponID, c.equipped);
        weaponselector* s = make(6);
        seconds(0.6f);
        EXPECT_EQ(s->currentweapon, c.drawn);
        EXPECT_TRUE(s->Weapons[static_cast<std::size_t>(c.drawn)]->game_object()->active_self());
        // Drawing slot 3 because the profile names it does not make it owned.
        EXPECT_EQ(s->HaveWeapons[3], false);
        // Removed with its slots, so the next case has just one selector in the world.
        w().destroy(s->game_object());
        frames(1);
    }
}

TEST_F(Selector, DirectSwitchIgnoresTheSlotDrawnLast) {
    own({0, 1});
    weaponselector* s = make(3);
    seconds(0.6f);
    s->SwitchWeaponWithIndex(1);
    seconds(0.6f);
    EXPECT_EQ(active_slot(s), 1);
    const int draws = probes[1]->draws;
    // Slot 1 is already out, so the request must not send it another draw message.
    s->SwitchWeaponWithIndex(1);
    seconds(0.6f);
    EXPECT_EQ(probes[1]->draws, draws);
    EXPECT_EQ(s->equipWeapon, 1);
}

TEST_F(Selector, AmmoLedgerAndPickAmmo) {
    own({0, 1});
    weaponselector* s = make(3);
    seconds(0.6f);
    s->InitCurrentWeaponAmmo(40);
    // Slot 0 is drawn and holds 40, so picking up 10 makes 50, and the weapon is told the total,
    // not the 10 added.
    s->PickAmmo(0, 10);
    EXPECT_EQ(s->WeaponsAmmo[0], 50);
    EXPECT_EQ(probes[0]->picked, 50) << "the drawn weapon hears of its new reserve";
    s->PickAmmo(1, 5);
    // Slot 1 is not drawn, so its probe still holds the starting -1.
    EXPECT_EQ(probes[1]->picked, -1);
    s->PickAmmo(7, 5);  // no such slot: ignored
    // Replaces the drawn slot's count; adding would give 53.
    s->UpdateCurrentWeaponAmmo(3);
    EXPECT_EQ(s->WeaponsAmmo[0], 3);
}

TEST_F(Selector, HideAndUnhideFollowTheRequest) {
    own({0});
    weaponselector* s = make(2);
    seconds(0.6f);
    s->hideweapons = true;
    // The request is a flag that the selector acts on in later frames, so time must pass before
    // the slot's state is checked.
    seconds(0.3f);
    EXPECT_FALSE(s->Weapons[0]->game_object()->active_self());
    EXPECT_TRUE(s->oldhideweapons);
    s->hideweapons = false;
    seconds(0.3f);
    EXPECT_TRUE(s->Weapons[0]->game_object()->active_self());
}

}  // namespace
