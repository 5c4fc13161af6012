// Zombies wear the generated skinned models: every kind, its paint, clips that cross-fade
// and strike when the blow lands, severed pieces cut from the mesh, hit parts on the
// animated bones, ragdolls of bones.

#include <gtest/gtest.h>

#include <algorithm>

#include "content/zombies/zombie_kinds.h"
#include "content/zombies/zombie_models.h"
#include "engine/anim/animator.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/common/layers_and_tags.h"
#include "game/zombies/DismemberOnShot.h"
#include "game/zombies/EnmyMovement_Script.h"
#include "game/zombies/Enmy_Stats_Script.h"
#include "zombie_fixture.h"

namespace {

using engine::Vec3;

// Records when the clip's blow event comes.
class BlowProbe : public engine::Behaviour {
public:
    std::vector<double> at;
    void awake() override {
        expose("MeleeDamage", [this] { at.push_back(engine::World::current().clock().time()); });
    }
};

struct ModelTest : ::testing::Test {
    ZombieWorld zw;
    engine::GameObject* spawn(const std::string& kind) {
        auto* z = engine::instantiate(content::zombie_prefab(kind), Vec3(0), engine::math::identity());
        zw.world.run_frames(1);
        return z;
    }
    static DismemberOnShot* part(engine::GameObject* z, const char* name) {
        return z->transform()->find(name)->game_object()->get_component<DismemberOnShot>();
    }
};

TEST_F(ModelTest, EveryKindWearsItsSkinnedModelAndPaintableKindsAPaint) {
    for (const content::ZombieKind& k : content::zombie_kinds().kinds) {
        engine::GameObject* z = spawn(k.name);
        ASSERT_NE(content::zombie_model(k), nullptr) << k.name << ": the build makes every kind's model";
        auto* body = z->get_component_in_children<engine::SkinnedMeshRenderer>();
        ASSERT_NE(body, nullptr) << k.name;
        EXPECT_GE(body->bones.size(), 5u) << k.name;
        EXPECT_TRUE(std::all_of(body->bones.begin(), body->bones.end(), [](auto& b) { return static_cast<bool>(b); }));
        // The hit parts are shapes only now; the dissolve works on the skinned body.
        for (auto& p : part(z, "Body")->DisableParts) EXPECT_EQ(p->get_component<engine::MeshRenderer>(), nullptr) << k.name;
        auto* stats = z->get_component<Enmy_Stats_Script>();
        ASSERT_EQ(stats->AllParts.size(), 1u) << k.name;
        EXPECT_EQ(stats->AllParts[0].get(), body) << k.name;
        // Eyes ride the head bone.
        for (auto& eye : part(z, "Head")->Eyes) EXPECT_EQ(eye->transform()->parent()->game_object()->name(), "Head") << k.name;
        // The renderer wears its own copy of the drawn skin (the dissolve needs one).
        const auto& skins = stats->ZombieSkins;
        const engine::Material& worn = *body->shared_material();
        const bool painted = std::any_of(skins.begin(), skins.end(), [&](auto& s) {
            return s->texture == worn.texture && s->color == worn.color && s->name == worn.name;
        });
        EXPECT_EQ(painted, k.paintable) << k.name;
        if (k.paintable) {
            // Three paints, each its own painted texture.
            ASSERT_EQ(skins.size(), 3u) << k.name;
            EXPECT_NE(skins[0]->texture, skins[1]->texture);
            EXPECT_NE(skins[1]->texture, skins[2]->texture);
            EXPECT_TRUE(skins[1]->normal_texture) << "paints borrow the body's normal map";
        }
        engine::destroy(z);
        zw.world.run_frames(1);
    }
}

TEST_F(ModelTest, PaintableZombiesOfAWaveWearDifferentPaints) {
    std::vector<const engine::Texture*> worn;
    for (int i = 0; i < 12; ++i) {
        engine::GameObject* z = spawn("mech");
        const engine::Texture* t = z->get_component_in_children<engine::SkinnedMeshRenderer>()->shared_material()->texture.get();
        if (std::find(worn.begin(), worn.end(), t) == worn.end()) worn.push_back(t);
    }
    EXPECT_GE(worn.size(), 2u);
}

TEST_F(ModelTest, EntriesDropFromTheCeilingAndClimbOutOfTheGround) {
    struct Case {
        const char* flag;
        bool from_above;
    };
    for (Case c : {Case{"CommingFromCelling", true}, Case{"CommingFromUnderGround", false}}) {
        auto* z = engine::instantiate(content::zombie_prefab("homeless"), Vec3(0), engine::math::identity());
        z->get_component<engine::Animator>()->set_bool(c.flag, true);  // as the spawner does
        zw.world.run_frames(3);
        const float hips = content::model_bone(z, "Hips")->position().y;
        if (c.from_above)
            EXPECT_GT(hips, 2.0f) << c.flag;
        else
            EXPECT_LT(hips, 0.0f) << c.flag;
        engine::destroy(z);
        zw.world.run_frames(1);
    }
}

TEST_F(ModelTest, AttackCrossFadesInAndStrikesWhenTheBlowLands) {
    const content::ZombieKind& k = content::zombie_kinds().get("homeless");
    engine::GameObject* z = spawn("homeless");
    z->get_component<EnmyMovement_Script>()->set_enabled(false);  // the test drives the animator
    auto* probe = z->add_component<BlowProbe>();
    auto* anim = z->get_component<engine::Animator>();
    anim->set_bool("IsRunner", false);
    zw.world.run_frames(30);
    ASSERT_TRUE(anim->current_state_info().is_name("Idle"));
    engine::Transform* arm = content::model_bone(z, "UpperArm_R");
    ASSERT_NE(arm, nullptr);
    const engine::Quat idle = arm->local_rotation();

    anim->set_float("AttackAmount", 0.0f);
    anim->set_trigger("IsAttacking");
    const double start = zw.world.clock().time();
    double fade_end = -1.0, peak_angle = 0.0;
    float first_fade_angle = -1.0f, fade_end_angle = 0.0f;
    for (int f = 0; f < 120; ++f) {
        zw.world.run_frames(1);
        const float angle = glm::degrees(glm::angle(glm::inverse(idle) * arm->local_rotation()));
        if (anim->is_in_transition()) {
            if (first_fade_angle < 0) first_fade_angle = angle;
        } else if (fade_end < 0 && anim->current_state_info().is_name("Attack0")) {
            fade_end = zw.world.clock().time();
            fade_end_angle = angle;
        }
        if (!probe->at.empty() && peak_angle == 0.0) peak_angle = angle;
    }
    // The table's blend (0.1 s) brings the attack in, the arm on its way from idle.
    ASSERT_GT(fade_end, 0.0);
    EXPECT_NEAR(fade_end - start, 0.1 + 1.0 / 60.0, 1.5 / 60.0);
    EXPECT_GT(fade_end_angle, first_fade_angle);
    // The blow lands at the table's share of the attack clip, with the arm swung well away.
    ASSERT_EQ(probe->at.size(), 1u);
    EXPECT_NEAR(probe->at[0] - start, k.clips.blow_at * k.clips.attack[0], 2.0 / 60.0);
    EXPECT_GT(peak_angle, 45.0);
}

TEST_F(ModelTest, SeveredLegsAndHeadsComeOffAsPiecesOfTheMesh) {
    for (const char* name : {"LegL", "Head"}) {
        engine::GameObject* z = spawn("mech");
        part(z, name)->OnShot_hit(50.0f, 0.0f);
        zw.world.run_frames(1);
        engine::GameObject* piece = zw.world.find("SeveredPiece");
        ASSERT_NE(piece, nullptr) << name;
        auto* r = piece->get_component<engine::MeshRenderer>();
        ASSERT_NE(r, nullptr);
        EXPECT_NE(r->mesh->name().find(name), std::string::npos) << r->mesh->name();
        EXPECT_GT(r->mesh->vertices().size(), 50u) << "cut from the body, not a box";
        EXPECT_TRUE(r->shared_material()->texture) << "wears the zombie's paint";
        // On the zombie the limb folds away with its bone.
        const std::string bone = name == std::string("Head") ? "Head" : "UpperLeg_L";
        EXPECT_EQ(content::model_bone(z, bone)->local_scale(), Vec3(0.0f)) << name;
        engine::destroy(z);
        engine::destroy(piece);
        zw.world.run_frames(1);
    }
}

// The first zombie part along the ray, or null; as a shot of the next frame sees it.
engine::GameObject* first_part(Vec3 from, Vec3 dir) {
    engine::Physics::sync_transforms();
    engine::RaycastHit hit;
    if (!engine::Physics::raycast(from, dir, hit, 20.0f, 1u << game::layers::kEnemy)) return nullptr;
    return hit.collider->game_object();
}

// Where the model draws the middle of the head (the generator's head above its bone).
Vec3 drawn_head(engine::GameObject* z) { return content::model_bone(z, "Head")->transform_point(Vec3(0.0f, 0.11f, 0.01f)); }

TEST_F(ModelTest, CrawlingZombieIsHitWhereItLiesAndMissedWhereItStood) {
    engine::GameObject* z = spawn("homeless");
    z->get_component<EnmyMovement_Script>()->set_enabled(false);  // it stays where it is
    part(z, "LegL")->OnShot_hit(50.0f, 0.0f);                       // severed: it crawls
    zw.world.run_frames(60);
    ASSERT_TRUE(z->get_component<engine::Animator>()->current_state_info().is_name("Crawl"));
    // Across where its chest stood: nothing there now.
    EXPECT_EQ(first_part(Vec3(-5.0f, 1.2f, 0.0f), Vec3(1, 0, 0)), nullptr);
    // Down onto its lying back, and across its head near the ground: the parts are there.
    const Vec3 back = content::model_bone(z, "Spine")->position();
    ASSERT_LT(back.y, 0.6f) << "the crawl lays the body down";
    engine::GameObject* hit = first_part(Vec3(back.x, 3.0f, back.z), Vec3(0, -1, 0));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->name(), "Body");
    const Vec3 head = drawn_head(z);
    ASSERT_LT(head.y, 0.9f);
    hit = first_part(Vec3(head.x, 3.0f, head.z), Vec3(0, -1, 0));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->name(), "Head");
}

TEST_F(ModelTest, HeadShotLandsOnTheHeadWhereTheLungeCarriesIt) {
    engine::GameObject* z = spawn("homeless");
    z->get_component<EnmyMovement_Script>()->set_enabled(false);
    auto* anim = z->get_component<engine::Animator>();
    anim->set_bool("IsRunner", false);
    zw.world.run_frames(30);
    const Vec3 standing = drawn_head(z);
    anim->set_float("AttackAmount", 2.0f);  // the lunge
    anim->set_trigger("IsAttacking");
    float furthest = 0.0f;
    int shots = 0;
    for (int f = 0; f < 60; ++f) {
        zw.world.run_frames(1);
        const Vec3 head = drawn_head(z);
        const float moved = engine::math::length(head - standing);
        furthest = std::max(furthest, moved);
        if (moved < 0.15f) continue;
        // From the side and from the front, at the head as drawn this frame.
        ++shots;
        for (Vec3 dir : {Vec3(1, 0, 0), Vec3(0, 0, -1)}) {
            engine::GameObject* hit = first_part(head - dir * 5.0f, dir);
            ASSERT_NE(hit, nullptr) << "frame " << f;
            EXPECT_EQ(hit->tag(), "ZombieHead") << "frame " << f << " hit " << hit->name();
        }
    }
    EXPECT_GT(furthest, 0.25f) << "the lunge carries the head well away from where it stood";
    EXPECT_GT(shots, 5);
}

struct RagdollTest : ModelTest {
    void SetUp() override {
        engine::GameObject* ground = engine::GameObject::create("Ground");
        ground->transform()->set_position(Vec3(0.0f, -0.5f, 0.0f));
        ground->add_component<engine::BoxCollider>()->set_size(Vec3(60.0f, 1.0f, 60.0f));
    }
    // Killed by a hard body hit, as a rifle does.
    engine::Ragdoll* kill(engine::GameObject* z) {
        z->get_component<EnmyMovement_Script>()->set_enabled(false);
        EXPECT_TRUE(part(z, "Body")->OnShot_hit(150.0f, 500.0f));
        return z->get_component<engine::Ragdoll>();
    }
};

TEST_F(RagdollTest, BodiesStartAtTheBonesAndEndLyingOnTheGround) {
    engine::GameObject* z = spawn("homeless");
    zw.world.run_frames(40);  // into its idle pose
    engine::Ragdoll* rag = kill(z);
    ASSERT_NE(rag, nullptr);
    std::vector<Vec3> before;
    for (const auto& b : rag->bones) before.push_back(b.bone->position());
    zw.world.run_frames(1);
    ASSERT_TRUE(rag->live());
    ASSERT_EQ(rag->bones.size(), 11u) << "pelvis, torso, head, two bodies an arm and a leg";
    for (std::size_t i = 0; i < rag->bones.size(); ++i) {
        const auto& b = rag->bones[i];
        ASSERT_TRUE(rag->has_body(static_cast<int>(i)));
        // Each body lies along its bone as the pose had it (before the first step moves it).
        const Vec3 expect = b.bone->transform_point(glm::length(b.end) > 0.0f ? b.end * 0.5f : b.centre);
        EXPECT_LT(engine::math::length(rag->body_position(static_cast<int>(i)) - expect), 0.01f) << b.bone->game_object()->name();
        EXPECT_LT(engine::math::length(b.bone->position() - before[i]), 0.01f) << "no snap";
    }
    EXPECT_FALSE(z->get_component<engine::Animator>()->enabled());
    for (auto& p : part(z, "Body")->DisableParts) EXPECT_EQ(p->tag(), "Untagged");

    zw.world.run_frames(100);  // 1.7 s, before the zombie is removed
    for (std::size_t i = 0; i < rag->bones.size(); ++i) {
        const float y = rag->body_position(static_cast<int>(i)).y;
        EXPECT_LT(y, 0.45f) << rag->bones[i].bone->game_object()->name() << " lies";
        EXPECT_GT(y, -0.02f) << rag->bones[i].bone->game_object()->name() << " stays above the ground";
    }
    // The skin and the hit parts lie with it.
    EXPECT_LT(content::model_bone(z, "Head")->position().y, 0.45f);
    EXPECT_LT(z->transform()->find("Head")->position().y, 0.45f);
    EXPECT_LT(z->transform()->find("Body")->position().y, 0.45f);
}

TEST_F(RagdollTest, OnlyTheNewestRagdollsMoveAndKindsThatNeverRagdollHaveNone) {
    const int limit = engine::Ragdoll::live_limit();
    std::vector<engine::Ragdoll*> rags;
    for (int i = 0; i < limit + 3; ++i) {
        engine::GameObject* z = engine::instantiate(content::zombie_prefab("mech"), Vec3(3.0f * i, 0, 0), engine::math::identity());
        zw.world.run_frames(2);
        rags.push_back(kill(z));
        zw.world.run_frames(2);
        EXPECT_LE(engine::Ragdoll::live_count(), limit);
    }
    EXPECT_EQ(engine::Ragdoll::live_count(), limit);
    for (int i = 0; i < limit + 3; ++i) EXPECT_EQ(rags[static_cast<std::size_t>(i)]->live(), i >= 3) << i;
    // A frozen one stays where it was.
    const Vec3 frozen = rags[0]->bones[0].bone->position();
    zw.world.run_frames(20);
    EXPECT_EQ(rags[0]->bones[0].bone->position(), frozen);
    for (const char* kind : {"dog", "bat", "boss"}) {
        engine::GameObject* z = spawn(kind);
        EXPECT_EQ(z->get_component<engine::Ragdoll>(), nullptr) << kind;
    }
}

}  // namespace
