// What bullets, melee strikes, grenades and arrows do to what they strike.

#include "game/common/layers_and_tags.h"
#include "game/mission/RageMode_Script.h"
#include "game/mission/Score_Script.h"
#include "game/player/Crossbow_ArrowOBj.h"
#include "game/player/GernadeLauncher_GernadeOBJ.h"
#include "game/player/Thrown_obj_Script.h"
#include "game/player/player_links.h"
#include "game/player/raycastfire.h"
#include "game/zombies/Barrel_script.h"
#include "game/zombies/DismemberOnShot.h"
#include "game/zombies/Enmy_Stats_Script.h"
#include "player_fixture.h"

using namespace engine;
using player_test::PlayerWorld;

namespace {

// Answers "Damage" like the soldier wrapper's enemies.
class DamageReceiver : public Behaviour {
public:
    DamageReceiver() {
        // Blows add up, so a test can compare the total of all messages received, not just the
        // last one.
        on_message("Damage", [this](const MessageArg& a) { total += arg_as<float>(a); });
    }
    float total = 0.0f;
};

// Each test gets a score on a manager object and a firer at the origin that shoots along +z, which
// is why targets stand on the z axis. The single frame at the end of the set-up lets these objects
// start before a test adds its own.
class Hits : public PlayerWorld {
protected:
    void SetUp() override {
        PlayerWorld::SetUp();
        manager = GameObject::create("GameManager");
        score = manager->add_component<Score_Script>();
        firer_go = GameObject::create("Firer");
        firer = firer_go->add_component<raycastfire>();
        firer->GameManagerOBJ = manager;
        // With no spread each shot follows the same line, so a hit or a miss depends only on what
        // the test has placed there.
        firer->inaccuracy = 0.0f;
        frames(1);
    }

    /// A zombie root on the enemy layer with `parts` body colliders tagged "Zombie",
    /// side by side along x around `at`.
    Enmy_Stats_Script* zombie(Vec3 at, float health, int parts, const char* tag = "Zombie") {
        w().begin_batch();
        GameObject* root = GameObject::create("Zombie");
        root->set_layer(game::layers::kEnemy);
        root->transform()->set_position(at);
        auto* stats = root->add_component<Enmy_Stats_Script>();
        stats->Health = health;
        for (int i = 0; i < parts; ++i) {
            GameObject* p = GameObject::create("Part" + std::to_string(i), root->transform());
            p->set_layer(game::layers::kEnemy);
            p->set_tag(tag);
            // Boxes 0.5 wide set 0.6 apart leave a gap of 0.1, so the parts never overlap. Part 0
            // sits on the root itself; a two-part zombie at x = 1 has its parts at 1.0 and 1.6.
            p->transform()->set_local_position(Vec3(0.6f * static_cast<float>(i), 0.0f, 0.0f));
            p->add_component<BoxCollider>()->set_size(Vec3(0.5f));
            auto* d = p->add_component<DismemberOnShot>();
            // Health lives on the root's stats, not on the part. This link is how a hit on one
            // collider reaches it, and why several parts can drain the same health.
            d->Rootparent = root;
            d->Damagedelt = 1e6f;
        }
        w().end_batch();
        return stats;
    }
    // The grenade only lies there until the test calls Explode or lets it act. It is handed the
    // manager so that its kills can reach the score.
    GernadeLauncher_GernadeOBJ* grenade(Vec3 at) {
        GameObject* g = GameObject::create("Grenade");
        g->transform()->set_position(at);
        auto* obj = g->add_component<GernadeLauncher_GernadeOBJ>();
        obj->SetGameManagerOBJ(manager);
        return obj;
    }
    // Objects already marked for destruction are left out, so the count is right even before a
    // frame has removed them.
    int count_named(const std::string& name) const {
        int n = 0;
        for (auto& o : World::current().objects())
            if (o->name() == name && !o->destroy_pending()) ++n;
        return n;
    }

    GameObject* manager = nullptr;
    Score_Script* score = nullptr;
    GameObject* firer_go = nullptr;
    raycastfire* firer = nullptr;
};

TEST_F(Hits, GrenadeHurtsEveryZombiePartInTheBlast) {
    // Each part in the blast costs the shared health 150. The first zombie loses 2 x 150 = 300 of
    // 250 and dies, the second keeps 250 - 150 = 100, and the third, 30 units off, keeps all 250.
    Enmy_Stats_Script* two = zombie(Vec3(1, 0, 0), 250.0f, 2);
    Enmy_Stats_Script* one = zombie(Vec3(-2, 0, 0), 250.0f, 1);
    Enmy_Stats_Script* far = zombie(Vec3(30, 0, 0), 250.0f, 2);
    frames(1);
    // The score is compared with this earlier value, so the test doesn't depend on where the count
    // starts. Both parts of the dead zombie were hit, yet the count may rise by one only.
    const int kills = score->GETScoreVal();
    grenade(Vec3(0, 0, 0))->Explode();
    EXPECT_TRUE(two->DEAD) << "150 per part: two parts kill 250";
    EXPECT_FALSE(one->DEAD);
    EXPECT_FLOAT_EQ(one->Health, 100.0f);
    EXPECT_FLOAT_EQ(far->Health, 250.0f);
    EXPECT_EQ(score->GETScoreVal(), kills + 1) << "one kill counted";
}

TEST_F(Hits, GrenadeSetsOffABarrelAndSparesHeads) {
    GameObject* barrel = box("Barrel", Vec3(1.5f, 0, 0), Vec3(0.6f), 0, "Barrel");
    auto* b = barrel->add_component<Barrel_script>();
    // A part loses 150 to a grenade, more than the 100 health given here, so a head that was
    // wrongly counted would show at once.
    Enmy_Stats_Script* head_only = zombie(Vec3(-1, 0, 0), 100.0f, 1, "ZombieHead");
    frames(1);
    GernadeLauncher_GernadeOBJ* g = grenade(Vec3(0, 0, 0));
    g->Explode();
    EXPECT_TRUE(b->Barrel_boomed);
    EXPECT_FLOAT_EQ(head_only->Health, 100.0f) << "heads are not hurt by grenades";
    g->Explode();  // a second contact does nothing more
    frames(1);
    EXPECT_EQ(count_named("Grenade"), 0);
}

TEST_F(Hits, LayerTwentyFourStopsABulletDead) {
    Enmy_Stats_Script* z = zombie(Vec3(0, 0, 10), 1000.0f, 1);
    // The thin wall fills z 4.9 to 5.1, squarely between the firer at 0 and the zombie's front
    // face at 9.75.
    GameObject* wall = box("Stopper", Vec3(0, 0, 5), Vec3(2, 2, 0.2f), game::layers::kBulletStopper);
    frames(1);
    firer->firebullet();
    EXPECT_FLOAT_EQ(z->Health, 1000.0f);
    EXPECT_EQ(count_named("Tracer"), 0);

    // The frame after the destroy clears the wall out of the way before the second shot. The test
    // sets no damage, so the drop from 1000 to 950 is the 50 the firer deals by default.
    w().destroy(wall);
    frames(1);
    firer->firebullet();
    EXPECT_FLOAT_EQ(z->Health, 950.0f) << "with the stopper gone the same bullet lands";
}

TEST_F(Hits, ImpactEffectsFollowTheSurfaceTag) {
    int made = 0;
    // The factory counts how often the firer makes the effect. It holds a reference to a local, so
    // this prefab must not be used once the test body has returned.
    firer->impactblood = Prefab{"blood", [&made] {
                                    ++made;
                                    return GameObject::create("BloodFx");
                                }};
    Enmy_Stats_Script* z = zombie(Vec3(0, 0, 5), 1000.0f, 1);
    frames(1);
    firer->firebullet();
    EXPECT_EQ(made, 0) << "a zombie part leaves no impact of its own";
    // The zombie must be gone before the box takes its place at z = 5, or the second bullet could
    // strike the part again and make no effect.
    w().destroy(z->game_object());
    box("Hitbox", Vec3(0, 0, 5), Vec3(1), 0, "HitBox");
    frames(1);
    firer->firebullet();
    EXPECT_EQ(made, 1);
    GameObject* fx = w().find("BloodFx");
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->transform()->parent()->game_object()->name(), "Hitbox") << "the mark sticks to what was hit";
}

TEST_F(Hits, MeleeHurtsZombiesWithTheGunsValues) {
    Enmy_Stats_Script* z = zombie(Vec3(0, 0, 2), 1000.0f, 1);
    // The receiver sits on the root, beside the stats. One swing takes the gun's 50 from the stats
    // and also sends a Damage message of 1000. Had the stats answered that message too, the
    // zombie's 1000 health would be gone.
    auto* soldier_side = z->game_object()->add_component<DamageReceiver>();
    frames(1);
    firer->damage = 50.0f;
    firer->fireMelee();
    EXPECT_FLOAT_EQ(z->Health, 950.0f);
    EXPECT_FLOAT_EQ(soldier_side->total, 1000.0f) << "the 1000 goes only to Damage receivers";

    // The part is 0.5 deep, so its near face moves from 1.75 to 3.75, past the reach of 3.
    z->game_object()->transform()->set_position(Vec3(0, 0, 4));
    frames(1);
    firer->fireMelee();
    EXPECT_FLOAT_EQ(z->Health, 950.0f) << "melee reaches 3 units";
}

TEST_F(Hits, BulletKillCountsOnce) {
    Enmy_Stats_Script* z = zombie(Vec3(0, 0, 5), 40.0f, 1);
    frames(1);
    const int kills = score->GETScoreVal();
    // The first bullet is enough for 40 health. The second follows with no frame in between, while
    // the body is still there to be hit, and must not score again.
    firer->firebullet();
    firer->firebullet();
    EXPECT_TRUE(z->DEAD);
    EXPECT_EQ(score->GETScoreVal(), kills + 1);
}

TEST_F(Hits, AutoFireKeepsItsRequestOverEmptySky) {
    // The request goes through three states: a zombie in the line of fire raises it, an empty line
    // leaves it as it was, and a wall clears it. The half turn aims the firer along -z, where
    // nothing stands until the wall is added.
    firer->isAutoFire = true;
    zombie(Vec3(0, 0, 5), 1000.0f, 1);
    frames(2);
    EXPECT_TRUE(firer->startFire);
    firer_go->transform()->set_rotation(math::euler(0, 180, 0));  // nothing behind
    frames(2);
    EXPECT_TRUE(firer->startFire);
    box("Wall", Vec3(0, 0, -5), Vec3(2, 2, 0.2f));
    frames(2);
    EXPECT_FALSE(firer->startFire);
}

TEST_F(Hits, ArrowHitsZombiePartsNotHeads) {
    Enmy_Stats_Script* body = zombie(Vec3(0, 0, 0), 900.0f, 1);
    Enmy_Stats_Script* head = zombie(Vec3(5, 0, 0), 900.0f, 1, "ZombieHead");
    frames(1);
    const int kills = score->GETScoreVal();
    // Each target gets an arrow of its own, so nothing left over from the first hit can decide the
    // second.
    auto make_arrow = [&] {
        GameObject* a = GameObject::create("Arrow");
        auto* obj = a->add_component<Crossbow_ArrowOBj>();
        obj->SetGameManagerOBJ(manager);
        return obj;
    };
    // Hit is called directly with the part, child 0 of the root, as the tag that tells body from
    // head is on the part. One arrow is enough for 900 health.
    make_arrow()->Hit(body->game_object()->transform()->child(0)->game_object());
    make_arrow()->Hit(head->game_object()->transform()->child(0)->game_object());
    EXPECT_TRUE(body->DEAD);
    EXPECT_FALSE(head->DEAD);
    EXPECT_EQ(score->GETScoreVal(), kills + 1);
}

TEST_F(Hits, BulletKillsFlagTheRunningRageMeleeKillsDoNot) {
    auto* rage = firer_go->add_component<RageMode_Script>();
    Enmy_Stats_Script* a = zombie(Vec3(0, 0, 2), 10.0f, 1);
    frames(1);
    // Both flags are set after the frame and right before the attack, so whatever the frame did to
    // them can't reach the check. The same is done again before the bullet.
    rage->IsRageSystem = true;
    rage->LastisKilled = false;
    firer->fireMelee();
    ASSERT_TRUE(a->DEAD);
    EXPECT_FALSE(rage->LastisKilled);
    // The dead zombie at z = 2 would stand in the way of the bullet meant for the one at z = 5.
    w().destroy(a->game_object());
    zombie(Vec3(0, 0, 5), 10.0f, 1);
    frames(1);
    rage->IsRageSystem = true;
    rage->LastisKilled = false;
    firer->firebullet();
    EXPECT_TRUE(rage->LastisKilled);
}

}  // namespace

// The player's hurt goes to the score of the scene in play. The score is kept between
// blows, so the one kept must give way once it leaves play or its world is gone.
TEST(PlayerLinks, HurtReachesTheScoreInPlayAcrossSwitchesAndWorlds) {
    // The streak starts at 5, so a drop to 0 shows which score took the blow. The object goes into
    // the current world, so a world must exist before this is called.
    auto score_on = [](const char* name) {
        auto* s = engine::GameObject::create(name)->add_component<Score_Script>();
        s->killStreakCheck = 5;
        return s;
    };
    {
        engine::World w;
        Score_Script* a = score_on("A");
        player_links::score_player_hurt();
        EXPECT_EQ(a->killStreakCheck, 0);
        Score_Script* b = score_on("B");
        a->killStreakCheck = 5;
        // By now A is the score kept from the first blow. Taking it out of play must make the next
        // call find B, while A's streak, set back to 5, shows that it was not touched.
        a->game_object()->set_active(false);
        player_links::score_player_hurt();
        EXPECT_EQ(b->killStreakCheck, 0);
        EXPECT_EQ(a->killStreakCheck, 5) << "a score out of play is left alone";
    }
    // The first world died with the block above, and the kept score with it. The call below must
    // notice that and look again, not use the old pointer.
    engine::World w;
    Score_Script* c = score_on("C");
    player_links::score_player_hurt();
    EXPECT_EQ(c->killStreakCheck, 0) << "the next world's score";
}
