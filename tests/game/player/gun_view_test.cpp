// The hero's view of the weapons on the real rig: the draw on a switch, the hands' run
// sway, the flash at the muzzle, casings from the pool, the grenades' and guns' models.

#include <algorithm>
#include <cmath>

#include "content/player/gun_models.h"
#include "content/player/gun_table.h"
#include "content/player/gun_view.h"
#include "engine/anim/clip_player.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/common/profile_keys.h"
#include "game/player/Thumper.h"
#include "game/player/crossbow.h"
#include "game/player/genericShooter.h"
#include "game/player/knife.h"
#include "game/player/playercontroller.h"
#include "game/player/throwgrenade.h"
#include "game/player/weaponselector.h"
#include "player_fixture.h"

using namespace engine;
using player_test::PlayerWorld;

namespace {

class GunView : public PlayerWorld {
protected:
    // The starting slot is chosen before the rig is built, and three seconds let its start-up
    // settle before a test measures anything.
    void start_with(int slot) {
        floor();
        own_all_guns(slot);
        r = rig();
        seconds(3.0f);
    }
    GameObject* weapon(int slot) { return r.weapons[static_cast<std::size_t>(slot)]; }
    ClipPlayer* clips(int slot) { return weapon(slot)->get_component<ClipPlayer>(); }
    // The draw moves "model" and the run sway moves "carry" below it. Being separate nodes with
    // separate clip players, the two motions add up instead of overwriting each other.
    Transform* carry(int slot) { return weapon(slot)->transform()->find("model/carry"); }
    // The drawn copy of the gun's model (the paint worn), below the carry.
    Transform* shown_model(int slot) {
        // Passing false leaves out inactive children, so a copy of the model that is not being
        // shown isn't picked.
        for (auto* t : carry(slot)->game_object()->get_components_in_children<Transform>(false))
            if (t->game_object()->name() == "gun_" + std::to_string(slot)) return t;
        return nullptr;
    }
    int active_casings() {
        int n = 0;
        for (auto& o : w().objects())
            if (o->name() == "Casing" && o->active_self()) ++n;
        return n;
    }
    // Counts the casings waiting in the pool as well as those in flight, so a growing number means
    // that new ones were created.
    int casing_objects() {
        int n = 0;
        for (auto& o : w().objects())
            if (o->name() == "Casing") ++n;
        return n;
    }
    // The limit of 600 frames, ten seconds at 60 a second, keeps a clip that never ends from
    // hanging the test; after it the method simply returns.
    void wait_idle(int slot) {
        for (int i = 0; i < 600 && clips(slot)->is_playing(); ++i) frames(1);
    }
    content::PlayerRig r;
};

const content::GunStats& stats(int slot) { return content::gun_table().slot(slot); }

TEST_F(GunView, DrawPlaysOnTheSwitchForTheGunsSwitchTime) {
    struct Case {
        int slot;
        const char* draw;
        const char* part;  // worked while drawing, or null
    };
    const Case cases[] = {{0, "ready", "Slide"}, {3, "ready", "Bolt"}, {5, "ready", "Pump"}, {1, "ready", "Cylinder"},
                          {11, "readytoA", nullptr}, {12, "ready", nullptr}, {13, "ready", "Cylinder"}};
    // Slot 4 is not among the cases and no two neighbours share a slot, so each case is a real
    // switch.
    start_with(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        ClipPlayer* cp = clips(c.slot);
        ASSERT_NE(cp, nullptr);
        EXPECT_NEAR(cp->clip_length(c.draw), stats(c.slot).readyClip, 1e-5f);
        const double asked = w().clock().time();
        r.selector->SwitchWeaponWithIndex(c.slot);
        int waited = 0;
        // The wait is capped at 90 frames, 1.5 seconds, well past the half second expected, so a
        // draw that never starts fails the assertion instead of looping for ever.
        while (!cp->is_playing(c.draw) && waited < 90) {
            frames(1);
            ++waited;
        }
        ASSERT_TRUE(cp->is_playing(c.draw)) << "no draw after the switch";
        EXPECT_NEAR(w().clock().time() - asked, 0.5, 2.0 / 60.0) << "the draw starts when the slot is switched in";
        // It starts low and turned, and works the action on the way up.
        Transform* model = weapon(c.slot)->transform()->find("model");
        EXPECT_LT(model->local_position().y, -0.1f);
        Transform* part = nullptr;
        if (c.part) {
            Transform* m = shown_model(c.slot);
            ASSERT_NE(m, nullptr);
            part = m->find(c.part);
            ASSERT_NE(part, nullptr);
        }
        // The part's pose at the start of the draw is the baseline; movement is measured from
        // here, not from the model file.
        const Vec3 part_rest = part ? part->local_position() : Vec3(0.0f);
        const Quat part_turn = part ? part->local_rotation() : math::identity();
        float worked = 0.0f;
        const double began = w().clock().time();
        while (cp->is_playing(c.draw) && w().clock().time() - began < 3.0) {
            frames(1);
            if (part) {
                // One number covers parts that slide and parts that turn: travel is multiplied by
                // 1000, so 0.02 units count as 20, and the turn is taken as an angle. The largest
                // value over the draw is kept, because the part may be back in place by the end.
                worked = std::max({worked, glm::length(part->local_position() - part_rest) * 1000.0f,
                                   math::angle(part->local_rotation(), part_turn)});
            }
        }
        // The draw is only sampled once a frame, so its measured length may be off by about one
        // frame; 1.5 are allowed.
        EXPECT_NEAR(w().clock().time() - began, stats(c.slot).readyClip, 1.5 / 60.0);
        EXPECT_LT(glm::length(model->local_position()), 1e-3f) << "the draw ends at rest";
        if (part) {
            EXPECT_GT(worked, 10.0f) << c.part << " did not move on the draw";
        }
    }
}

TEST_F(GunView, RunSwaysTheHandsWithoutTouchingTheWeaponsClips) {
    for (int slot : {3, 11, 12, 13}) {
        SCOPED_TRACE(slot);
        start_with(slot);
        // The sway script and its clip player sit on the carry node, apart from the weapon's own
        // player that handles the draw.
        auto* sway = carry(slot)->game_object()->get_component<content::GunRunClip>();
        ClipPlayer* hands = carry(slot)->game_object()->get_component<ClipPlayer>();
        ASSERT_NE(sway, nullptr);
        EXPECT_FALSE(hands->is_playing("run"));
        hold("Run1");
        seconds(1.0f);
        ASSERT_TRUE(r.controller->running);
        EXPECT_TRUE(sway->running());
        EXPECT_TRUE(hands->is_playing("run"));
        // The hands bob: over one stride the carry moves up and down.
        float lo = 1.0f, hi = -1.0f;
        // Forty frames are two thirds of a second. The starting values of lo and hi lie outside
        // the range the hands move in, so the first sample replaces both.
        for (int f = 0; f < 40; ++f) {
            frames(1);
            lo = std::min(lo, carry(slot)->local_position().y);
            hi = std::max(hi, carry(slot)->local_position().y);
            EXPECT_FALSE(clips(slot)->is_playing()) << "the run must leave the weapon's clip player free";
        }
        // Even the highest point must be below -0.02, so the hands stay lowered for the whole
        // stride. A sway between -0.04 and -0.03 passes both checks: its top is low enough and its
        // 0.01 of travel exceeds 0.006.
        EXPECT_LT(hi, -0.02f) << "the hands are lowered";
        EXPECT_GT(hi - lo, 0.006f) << "no bob";
        let_go("Run1");
        seconds(2.0f);
        EXPECT_FALSE(hands->is_playing("run"));
        EXPECT_LT(glm::length(carry(slot)->local_position()), 1e-3f);
        EXPECT_LT(math::angle(carry(slot)->local_rotation(), math::identity()), 0.1f);
        // The next pass builds a new rig, so this one and its HUD go first, and one frame lets the
        // removal happen.
        w().destroy(r.root);
        w().destroy(r.hud);
        frames(1);
    }
}

TEST_F(GunView, FlashShowsAtTheMuzzleOnEachShotAndGoes) {
    start_with(3);
    auto* g = weapon(3)->get_component<genericShooter>();
    GameObject* flash = g->muzzle->game_object();
    Transform* node = shown_model(3)->find("Muzzle");
    ASSERT_NE(node, nullptr);
    // World positions are compared, since the two nodes hang under different parents.
    EXPECT_LT(glm::length(g->muzzle->position() - node->position()), 0.005f) << "the flash is not at the model's muzzle";
    // The flash is switched off between shots, so the search has to include inactive objects.
    auto* look = flash->get_component_in_children<MeshRenderer>(true);
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->shared_material()->name, "muzzle_flash");
    EXPECT_TRUE(look->shared_material()->additive);
    EXPECT_TRUE(look->shared_material()->unlit);
    EXPECT_NE(look->shared_material()->texture, nullptr);

    // The gun must have finished its draw before the trigger is held, or the first frames of the
    // burst would be lost to it.
    wait_idle(3);
    EXPECT_FALSE(flash->active_self());
    hold("Fire1");
    int shots = 0, lit_on_shot = 0, ammo = g->currentammo;
    for (int f = 0; f < 45; ++f) {
        frames(1);
        // A drop in ammo since the last frame marks a shot, and the flash has to be lit in that
        // same frame. Because the old count is refreshed every frame, a reload that raises it is
        // not taken for a shot.
        if (g->currentammo < ammo) {
            ++shots;
            lit_on_shot += flash->active_in_hierarchy() ? 1 : 0;
        }
        ammo = g->currentammo;
    }
    let_go("Fire1");
    EXPECT_GE(shots, 4);
    EXPECT_EQ(lit_on_shot, shots) << "every shot shows the flash";
    seconds(0.1f);
    EXPECT_FALSE(flash->active_self()) << "the flash stays lit";
}

TEST_F(GunView, CasingsComeFromAFixedPoolOutOfThePort) {
    start_with(7);  // the machine gun: the fastest and the longest burst
    auto* g = weapon(7)->get_component<genericShooter>();
    // Inactive casings are counted too, so this is the full pool before the first shot, and the
    // number the burst must not exceed.
    const int pool = casing_objects();
    EXPECT_EQ(pool, content::CasingPool::kSize);
    Transform* port = shown_model(7)->find("EjectionPort");
    ASSERT_NE(port, nullptr);
    EXPECT_LT(glm::length(g->shellPos->position() - port->position()), 0.005f);

    wait_idle(7);
    hold("Fire1");
    int most = 0;
    float nearest_new = 1.0f;
    // Remembers which casings were out in the last frame, by their position among the casings in
    // the object list. This relies on that order and number staying the same during the burst.
    std::vector<bool> was(static_cast<std::size_t>(pool), false);
    // The burst ends after six seconds or with one round left, so it doesn't run into an empty
    // magazine.
    for (int f = 0; f < 6 * 60 && g->currentammo > 1; ++f) {
        frames(1);
        int i = 0, n = 0;
        for (auto& o : w().objects()) {
            if (o->name() != "Casing") continue;
            const bool on = o->active_self();
            // Distance is taken only in the frame a casing is switched on; later it has flown off
            // and would say nothing about where it came out.
            if (on && !was[static_cast<std::size_t>(i)])
                nearest_new = std::min(nearest_new, glm::length(o->transform()->position() - port->position()));
            was[static_cast<std::size_t>(i++)] = on;
            n += on ? 1 : 0;
        }
        most = std::max(most, n);
    }
    let_go("Fire1");
    EXPECT_GT(most, 8) << "a burst throws out casings";
    EXPECT_LE(most, pool);
    EXPECT_EQ(casing_objects(), pool) << "the burst made casings";
    EXPECT_LT(nearest_new, 0.1f) << "casings appear away from the ejection port";
    seconds(content::ShellCasing::kLifetime + 0.1f);
    EXPECT_EQ(active_casings(), 0) << "casings are not cleared after their time";
}

TEST_F(GunView, OnlyGunsThatEjectThrowCasingsAndThePumpAtItsStroke) {
    floor();
    own_all_guns(5);
    r = rig();
    seconds(3.0f);
    struct Case {
        int slot;
        bool ejects;
    };
    // Revolver, knife, crossbow and launcher keep their cases; the rest eject.
    const Case cases[] = {{1, false}, {11, false}, {12, false}, {13, false}, {0, true}, {5, true}, {6, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        r.selector->SwitchWeaponWithIndex(c.slot);
        seconds(2.0f);
        wait_idle(c.slot);
        // A full lifetime of waiting clears casings left by the case before, so the count after
        // the shot belongs to this gun alone.
        seconds(content::ShellCasing::kLifetime);
        ASSERT_EQ(active_casings(), 0);
        hold("Fire1");
        // Two frames on the trigger give a single shot, which is why a gun that ejects must show
        // exactly one casing.
        frames(2);
        let_go("Fire1");
        // The pump throws its shell when the pump comes back, not at the shot.
        const float delay = stats(c.slot).shellejectdelay;
        // Only about 0.03 seconds have passed since the trigger was pressed, so a gun with a delay
        // above 0.2 can't have ejected yet. Shorter delays are not checked here, as their casing
        // may already be out.
        if (c.ejects && delay > 0.2f) {
            EXPECT_EQ(active_casings(), 0) << "a shell before the pump stroke";
        }
        seconds(delay + 0.1f);
        EXPECT_EQ(active_casings(), c.ejects ? 1 : 0);
    }
    // The shotgun's is a shell, the pistol's a short case.
    auto look = [&](int slot) {
        r.selector->SwitchWeaponWithIndex(slot);
        seconds(2.0f);
        wait_idle(slot);
        seconds(content::ShellCasing::kLifetime);
        hold("Fire1");
        frames(2);
        let_go("Fire1");
        seconds(stats(slot).shellejectdelay + 0.05f);
        // Only one casing is out at this point, so the list names the materials of that casing, in
        // the order of its renderers.
        std::vector<std::string> materials;
        for (auto& o : w().objects())
            if (o->name() == "Casing" && o->active_self())
                for (auto* m : o->get_components_in_children<MeshRenderer>(false)) materials.push_back(m->shared_material()->name);
        return materials;
    };
    EXPECT_EQ(look(5), (std::vector<std::string>{"brass", "hull"}));
    EXPECT_EQ(look(0), (std::vector<std::string>{"brass"}));
}

TEST_F(GunView, GrenadesWearTheirModelsRoundTheirBalls) {
    // The single grenade is stored before the rig is built, so that there is one to throw at the
    // end.
    game::profile::set_int(game::profile::kPlayerGernades, 1);
    // The wall gives the launcher's round something to burst on straight ahead of the player.
    box("Wall", Vec3(0, 1.5f, 12), Vec3(10, 6, 1));
    start_with(13);
    auto materials = [](GameObject* g) {
        std::vector<std::string> out;
        for (auto* m : g->get_components_in_children<MeshRenderer>(true)) out.push_back(m->shared_material()->name);
        return out;
    };
    // The throw rig holds the hand grenade's model.
    Transform* held = r.grenades->transform()->find("model");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(materials(held->game_object()), (std::vector<std::string>{"grenade_body", "grenade_fuse"}));

    hold("Fire1");
    frames(2);
    let_go("Fire1");
    GameObject* round = w().find("Grenade");
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(materials(round), (std::vector<std::string>{"brass", "round_nose"}));
    ASSERT_NE(round->get_component<SphereCollider>(), nullptr);
    EXPECT_NEAR(round->get_component<SphereCollider>()->radius(), 0.05f, 1e-6f);
    // With a scale of 1 the collider's radius of 0.05 is also its size in the world.
    EXPECT_NEAR(round->transform()->lossy_scale().x, 1.0f, 1e-6f);
    seconds(1.5f);
    // The round and the thrown grenade share the name "Grenade", so the round has to be gone
    // before the next lookup can mean the thrown one.
    ASSERT_EQ(w().find("Grenade"), nullptr) << "the round did not burst on the wall";

    r.selector->SwitchWeaponWithIndex(3);  // the launcher itself throws none
    seconds(3.0f);
    tap("ThrowGrenade");
    seconds(0.6f);
    GameObject* thrown = w().find("Grenade");
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(materials(thrown), (std::vector<std::string>{"grenade_body", "grenade_fuse"}));
    EXPECT_NEAR(thrown->get_component<SphereCollider>()->radius(), 0.07f, 1e-6f);
}

// Every material of every gun (but the glass) has a normal map with relief in it, and the
// effects' models load with their looks.
TEST(GunModels, MaterialsCarryNormalMapsWithRelief) {
    for (const content::GunStats& s : content::gun_table().guns) {
        SCOPED_TRACE(s.slot);
        const ModelRef m = content::gun_model(s.slot);
        ASSERT_NE(m, nullptr);
        for (const MaterialRef& mat : m->materials) {
            if (mat->name.find("_glass") != std::string::npos) continue;
            ASSERT_NE(mat->normal_texture, nullptr) << mat->name;
            const auto& px = mat->normal_texture->pixels();
            int tilted = 0;
            // Pixels take four bytes each, and in a flat normal map the first two lie near 128. A
            // pixel counts as tilted when either is more than 24 away: 150 is 22 off and doesn't
            // count, 160 is 32 off and does.
            for (std::size_t i = 0; i + 3 < px.size(); i += 4)
                if (std::abs(px[i] - 128) > 24 || std::abs(px[i + 1] - 128) > 24) ++tilted;
            // More than one pixel in fifty must be tilted: a map of 256 by 256 has 65536 pixels,
            // so it needs over 1310.
            EXPECT_GT(tilted, static_cast<int>(px.size() / 4 / 50)) << mat->name << " is flat";
        }
        // Comparing the two truth values checks both directions: a knife or crossbow with a muzzle
        // node fails just as a gun without one does.
        EXPECT_EQ(m->find_node("Muzzle") >= 0, s.kind != content::GunKind::Knife && s.kind != content::GunKind::Crossbow);
        EXPECT_EQ(m->find_node("EjectionPort") >= 0, s.casings) << "the port and the table's casings disagree";
    }
    for (const char* fx : {"muzzle_flash", "casing_pistol", "casing_rifle", "casing_shell", "grenade_hand", "grenade_round"})
        EXPECT_NE(content::effect_model(fx), nullptr) << fx;
}

}  // namespace
