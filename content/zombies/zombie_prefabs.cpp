/*
 * Assembles zombies, spawn boxes, exploding barrels and pop-up texts in code, mostly as prefabs
 * whose lambdas create a fresh object when run. zombie_prefab prepares one animator controller per
 * prefab, and a spawn then runs build_zombie, which passes a Built record through steps that fill
 * it and read what earlier steps left. The hit parts take the shots; a skinned model, when the
 * kind has one, is what shows, else the parts get primitive meshes. Part names tie these together
 * by choosing the bone, the severed piece and the ragdoll motion. Colour materials and synthesised
 * voices sit in function statics shared between zombies.
 */
#include "content/zombies/zombie_prefabs.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "content/player/player_prefabs.h"
#include "content/zombies/zombie_models.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/sounds.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/point_light.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/common/balance_table.h"
#include "game/common/layers_and_tags.h"
#include "game/zombies/Barrel_script.h"
#include "game/zombies/Bodyparts_Scrpit.h"
#include "game/zombies/DismemberOnShot.h"
#include "game/zombies/EnmyMovement_Script.h"
#include "game/zombies/Enmy_Stats_Script.h"
#include "game/zombies/ZombiePropsEffectSetterScript.h"
#include "game/zombies/ZombieSpawnBOX_Script.h"
#include "game/zombies/ZombieVoice.h"
#include "game/zombies/Zombie_Handler.h"
#include "shell/DisableTEXT.h"

namespace content {

namespace {

using engine::GameObject;
using engine::Vec3;

// Removes its object a fixed time after creation (blood, blasts, pop-up texts).
class SelfRemove : public engine::Behaviour {
public:
    // The delay comes in through the constructor so that it is already set when awake() reads it.
    explicit SelfRemove(float s) : seconds(s) {}
    float seconds;
    void awake() override { engine::destroy(game_object(), seconds); }
};

// A pop-up text takes the lowest row above the crosshair that no other pop-up on its
// canvas holds, so a head shot and a streak announcement of the same kill stay readable.
class PopupRow : public engine::Behaviour {
public:
    // -1 until start() has chosen a row; other pop-ups skip a negative row, so a text that has not
    // started yet does not block one.
    int row = -1;
    // The choice waits for start() because the prefab creates the text without a parent, and
    // siblings can be looked at only once the spawner has put it on a canvas.
    void start() override {
        constexpr int kRows = 3;
        bool taken[kRows] = {};
        int others = 0;
        if (engine::Transform* parent = transform()->parent())
            for (engine::Transform* sibling : parent->children()) {
                auto* p = sibling->game_object()->get_component<PopupRow>();
                // A text already queued for destruction gives up its row at once. The check for a
                // negative row also keeps the index into taken[] valid, as a row that has been set
                // lies in 0 to 2.
                if (!p || p == this || p->row < 0 || sibling->game_object()->destroy_pending()) continue;
                taken[p->row] = true;
                ++others;
            }
        // This fallback stands only when the loop below finds no free row. With three others
        // showing it gives 3 % 3 = row 0, with four it gives row 1, so further texts go round the
        // rows.
        row = others % kRows;  // all rows taken: the oldest text's row is about to clear
        for (int r = 0; r < kRows; ++r)
            if (!taken[r]) {
                row = r;
                break;
            }
        const float y = kPopupFirstRowY + kPopupRowStep * static_cast<float>(row);
        get_component<engine::RectTransform>()->place(engine::Anchor::Center, engine::Vec2(0.0f, y), kPopupSize);
    }
};

engine::MaterialRef material(const char* name, Vec3 c, bool unlit = false) {
    auto m = std::make_shared<engine::Material>(name, engine::Vec4(c, 1.0f));
    m->unlit = unlit;
    m->set_float("_Progress", 1.0f);
    return m;
}

// One shared material per colour, so zombies batch until a dissolve gives one its own copy.
engine::MaterialRef shared_material(Vec3 c) {
    // The cache keeps its materials for the whole run and compares colours exactly. The same kind
    // yields the same product for its dark shade on each spawn, so it finds its entry again. A
    // change made to a returned material shows on all users of that colour.
    static std::vector<std::pair<Vec3, engine::MaterialRef>> cache;
    for (auto& [k, m] : cache)
        if (k == c) return m;
    cache.emplace_back(c, material("ZombieSkin", c));
    return cache.back().second;
}

// Returns the new renderer so that part() can list it in Built; the eyes, props and held stone
// drop the result and so stay out of that list.
engine::MeshRenderer* add_mesh(GameObject* go, engine::PrimitiveType t, const engine::MaterialRef& m) {
    return go->add_component<engine::MeshRenderer>(engine::Mesh::primitive(t), m);
}

// A short growl: noise under a falling envelope, pitched by `tone`.
engine::ClipRef growl(const char* name, float tone, float seconds) {
    // The clip is mono at 22050 samples a second, so 0.5 s gives 11025 samples. A length of zero
    // gives an empty clip, since the loop then does not run.
    const int rate = 22050;
    const int n = static_cast<int>(seconds * rate);
    std::vector<std::int16_t> s(static_cast<std::size_t>(n));
    // The seed depends on the tone alone, so a given tone makes the same noise on each run and two
    // tones differ in their noise as well as their pitch.
    std::uint32_t x = 0x1234567u ^ static_cast<std::uint32_t>(tone * 1000.0f);
    float lp = 0.0f;
    for (int i = 0; i < n; ++i) {
        // A linear congruential generator that relies on unsigned wrap-around at 32 bits. Its low
        // bits repeat quickly, so the next line drops eight of them; the remaining 24 bits divided
        // by 2^23, less 1, give noise from -1 to just below 1.
        x = x * 1664525u + 1013904223u;
        const float noise = static_cast<float>(x >> 8) / 8388608.0f - 1.0f;
        // A one-pole low-pass filter: each sample moves 15% of the way towards the noise, which
        // takes the hiss off and leaves a rumble.
        lp += 0.15f * (noise - lp);
        const float t = static_cast<float>(i) / rate;
        // Falls from 1 at the start to exp(-3), about 0.05, at the end whatever the length, so the
        // clip ends nearly silent instead of with a click.
        const float env = std::exp(-3.0f * t / seconds);
        // The weights 0.6 and 0.4 add up to 1 and the envelope is at most 1, so v stays within -1
        // to 1 and the scaled sample within 20000, below the 16-bit limit of 32767. The inner sine
        // makes the pitch waver.
        const float v = env * (0.6f * lp + 0.4f * std::sin(6.2831853f * tone * t * (1.0f + 0.2f * std::sin(18.0f * t))));
        s[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(v * 20000.0f);
    }
    return std::make_shared<engine::AudioClip>(name, rate, 1, std::move(s));
}

struct Voices {
    std::vector<engine::ClipRef> deploy, deaths, attacks;
    engine::ClipRef headshot, hit;
    std::vector<engine::ClipRef> groans, growls, screeches, steps;  // the synthesised set; missing ones are left out
};
const Voices& voices() {
    // Filled on the first call and fixed from then on. A sound that engine::Sounds::get does not
    // return at that moment stays out of its list for the rest of the run, so the lists at the end
    // can be shorter than the names here, or empty.
    static const Voices v = [] {
        Voices r;
        r.deploy = {growl("z_deploy_0", 90, 0.8f), growl("z_deploy_1", 110, 0.9f), growl("z_deploy_2", 80, 0.7f)};
        r.deaths = {growl("z_die_0", 70, 1.0f), growl("z_die_1", 60, 1.1f), growl("z_die_2", 75, 0.9f)};
        r.attacks = {growl("z_attack_0", 140, 0.5f), growl("z_attack_1", 160, 0.45f), growl("z_attack_2", 120, 0.5f)};
        r.headshot = growl("z_headshot", 880, 0.4f);
        r.hit = growl("z_hit", 200, 0.25f);
        for (const char* n : {"Zombie_Groan_1", "Zombie_Groan_2", "Zombie_Groan_3"})
            if (auto c = engine::Sounds::get(n)) r.groans.push_back(c);
        for (const char* n : {"Zombie_Attack_1", "Zombie_Attack_2"})
            if (auto c = engine::Sounds::get(n)) r.growls.push_back(c);
        for (const char* n : {"Zombie_Cry_1", "Zombie_Cry_2"})
            if (auto c = engine::Sounds::get(n)) r.screeches.push_back(c);
        for (const char* n : {"Footstep_1", "Footstep_2", "Footstep_3", "Footstep_4"})
            if (auto c = engine::Sounds::get(n)) r.steps.push_back(c);
        return r;
    }();
    return v;
}

engine::Prefab blood_prefab(const char* name, int burst, float lifetime) {
    // The lambda copies the pointer `name`, not its text, so the string must outlive the prefab;
    // the callers pass literals.
    return engine::Prefab{name, [=] {
                              GameObject* go = GameObject::create(name);
                              auto* p = go->add_component<engine::ParticleSystem>();
                              p->color = engine::Vec4(0.55f, 0.02f, 0.02f, 1.0f);
                              p->end_color = engine::Vec4(0.3f, 0.0f, 0.0f, 0.0f);
                              p->burst = burst;
                              p->gravity = 1.0f;
                              p->spread = 60.0f;
                              // This is the life of a drop, while the parameter `lifetime` is that
                              // of the whole object. The parameter should be the longer one, or
                              // drops vanish in mid-air; the callers pass 1 and 3 seconds.
                              p->lifetime = 0.6f;
                              p->look = engine::ParticleLook::Blood;
                              p->play_on_awake = true;
                              go->add_component<SelfRemove>(lifetime);
                              return go;
                          }};
}

engine::Prefab severed_piece(Vec3 size, Vec3 colour) {
    return engine::Prefab{"SeveredPiece", [=] {
                              GameObject* go = GameObject::create("SeveredPiece");
                              // The size goes into the scale, so the box mesh and its collider
                              // both take it from the transform and cannot drift apart.
                              go->transform()->set_local_scale(size);
                              // Created inside the lambda, so each piece owns its material and can
                              // be changed without touching the zombie or other pieces.
                              add_mesh(go, engine::PrimitiveType::Box, material("Piece", colour));
                              go->add_component<engine::BoxCollider>();
                              go->add_component<engine::Rigidbody>()->set_mass(2.0f);
                              go->add_component<Bodyparts_Scrpit>();
                              return go;
                          }};
}

// A severed piece cut from the model's mesh, wearing the zombie's painted material.
engine::Prefab model_piece(engine::MeshRef mesh, engine::MaterialRef mat) {
    // The mesh and the material are held by shared pointer and used by all pieces from this
    // prefab. The mesh is read for its bounds below, so it must not be null.
    return engine::Prefab{"SeveredPiece", [=] {
                              GameObject* go = GameObject::create("SeveredPiece");
                              go->add_component<engine::MeshRenderer>(mesh, mat);
                              auto* box = go->add_component<engine::BoxCollider>();
                              // The mesh is already in metres and the object keeps scale 1, so the
                              // bounds are the collider's size. The floor of 5 cm on each axis
                              // keeps a thin piece from getting a flat box.
                              box->set_size(glm::max(mesh->bounds_max() - mesh->bounds_min(), Vec3(0.05f)));
                              go->add_component<engine::Rigidbody>()->set_mass(2.0f);
                              go->add_component<Bodyparts_Scrpit>();
                              return go;
                          }};
}

// The working record of one build. Its raw pointers serve only while build_zombie runs; what the
// components keep afterwards is copied into them.
struct Built {
    GameObject* root;
    const ZombieModel* model = nullptr;  // null: the primitive body is what shows
    std::vector<GameObject*> parts;
    // What the stats script gets as the zombie's visible body: the primitive meshes of the parts,
    // or the one skinned renderer when a model is attached.
    std::vector<engine::Ref<engine::MeshRenderer>> renderers;
    // The objects that change skin on a primitive body; build_hit_parts fills this for humanoids
    // only.
    std::vector<engine::Ref<GameObject>> paint;
    std::vector<engine::Ref<GameObject>> eyes;
    GameObject* head = nullptr;
    GameObject* body = nullptr;
    engine::SkinnedMeshRenderer* skinned = nullptr;
    engine::Animator* anim = nullptr;
};

// Creates one hit part and records it in b.parts. The name is a key, not a label:
// severed_piece_for, severed_bone, part_bone and the ragdoll's limb table look parts up by it, so
// renaming one here cuts those links without a compile error. b.root and b.model must be set
// before the first call.
GameObject* part(Built& b, const char* name, engine::Transform* parent, Vec3 pos, Vec3 scale, engine::PrimitiveType mesh,
                 const engine::MaterialRef& m, bool head) {
    GameObject* go = GameObject::create(name, parent);
    go->transform()->set_local_position(pos);
    go->transform()->set_local_scale(scale);
    go->set_layer(game::layers::kEnemy);
    // The tag and ISHEAD below both come from `head`, so the two marks of a head agree.
    go->set_tag(std::string(head ? game::tags::kZombieHead : game::tags::kZombie));
    // With a model the hit parts are shapes only; the skinned body is what the player sees.
    if (!b.model) b.renderers.emplace_back(add_mesh(go, mesh, m));
    if (mesh == engine::PrimitiveType::Sphere)
        go->add_component<engine::SphereCollider>();
    else if (mesh == engine::PrimitiveType::Capsule)
        go->add_component<engine::CapsuleCollider>();
    else
        go->add_component<engine::BoxCollider>();
    auto* d = go->add_component<DismemberOnShot>();
    // The part keeps a way back to the whole zombie, since a shot strikes only the part's own
    // collider.
    d->Rootparent = b.root;
    d->ISHEAD = head;
    b.parts.push_back(go);
    return go;
}

// A piece of the model's own mesh when there is one, else a box of the part's size.
engine::Prefab severed_piece_for(const Built& b, GameObject* go, Vec3 colour) {
    if (b.model) {
        // Pieces are found by the part's name, such as "ArmL". A model without that piece falls
        // through to the plain box.
        auto it = b.model->pieces.find(go->name());
        if (it != b.model->pieces.end()) return model_piece(it->second, b.model->material);
    }
    // The size is read from the part now, so part() must have set the scale already. For a
    // humanoid 2 m tall an arm gives a box of 0.14 by 0.72 by 0.14 m.
    return severed_piece(go->transform()->local_scale(), colour);
}

// Makes a part able to come off and chooses what drops in its place. The sign of `hand` names the
// side: -1 is the left hand, 1 the right, 0 neither, which is why the arms pass their `side` and
// legs and head pass 0. The part must come from part(), which adds the component fetched here.
void detachable(const Built& b, GameObject* go, Vec3 colour, bool leg, int hand) {
    auto* d = go->get_component<DismemberOnShot>();
    d->ISDetachable = true;
    d->ISLeg = leg;
    d->ISRightHand = hand > 0;
    d->ISLeftHand = hand < 0;
    d->Parts = severed_piece_for(b, go, colour);
    d->OutBlood = blood_prefab("StumpBlood", 25, 3.0f);
}

// Raises only the hit shapes. The drawn bat gets its height from ZombieModel::offset, so a change
// here alone shifts where the bat can be hit against where it is seen.
constexpr float kBatFlyHeight = 1.4f;  // bats fly at head height

// The hit parts: shapes with colliders and DismemberOnShot, laid out by the kind's height.
void build_hit_parts(Built& b, const ZombieKind& k) {
    // The root lies at ground level and sizes are shares of the height, so one layout fits all
    // heights. A humanoid's leg is 0.44h long and centred at 0.22h, so it runs from the ground to
    // 0.44h; at 1.8 m that is 0 to 0.79 m.
    const float h = k.height;
    const auto skin = shared_material(k.colour);
    // The scaled colour is a cache key of its own, so limbs in the darker shade are shared between
    // zombies just as the skin is.
    const auto dark = shared_material(k.colour * 0.6f);
    engine::Transform* rt = b.root->transform();
    if (k.body == ZombieBody::Humanoid) {
        b.body = part(b, "Body", rt, Vec3(0, 0.62f * h, 0), Vec3(0.42f, 0.2f, 0.28f) * h, engine::PrimitiveType::Capsule,
                      skin, false);
        // On a model the head sits where the model's head is drawn (it rides its bone).
        b.head = part(b, "Head", rt, Vec3(0, (b.model ? 0.95f : 0.9f) * h, 0.02f * h), Vec3(0.14f * h),
                      engine::PrimitiveType::Sphere, skin, true);
        // Side -1 is the left, at negative x. The order of creation here, ArmL, LegL, ArmR, LegR
        // after Body and Head, is also the order of b.parts.
        for (int side : {-1, 1}) {
            GameObject* arm = part(b, side < 0 ? "ArmL" : "ArmR", rt, Vec3(0.2f * side * h, 0.62f * h, 0.08f * h),
                                   Vec3(0.07f, 0.36f, 0.07f) * h, engine::PrimitiveType::Box, dark, false);
            detachable(b, arm, k.colour * 0.6f, false, side);
            GameObject* leg = part(b, side < 0 ? "LegL" : "LegR", rt, Vec3(0.08f * side * h, 0.22f * h, 0),
                                   Vec3(0.09f, 0.44f, 0.09f) * h, engine::PrimitiveType::Box, dark, false);
            detachable(b, leg, k.colour * 0.6f, true, 0);
            b.paint.emplace_back(arm);
            b.paint.emplace_back(leg);
        }
        b.paint.emplace_back(b.body);
        // A model's head comes off as a piece too (the hit still kills, as any head hit).
        if (b.model && b.model->pieces.count("Head")) detachable(b, b.head, k.colour, false, 0);
    } else if (k.body == ZombieBody::Dog) {
        b.body = part(b, "Body", rt, Vec3(0, 0.55f * h, 0), Vec3(0.35f, 0.35f, 1.0f) * h, engine::PrimitiveType::Box, skin,
                      false);
        b.head = part(b, "Head", rt, Vec3(0, 0.75f * h, 0.6f * h), Vec3(0.3f * h), engine::PrimitiveType::Sphere, skin,
                      true);
        for (int i = 0; i < 4; ++i) {
            // The bits of i spread the legs over the corners: 0 is front left, 1 front right, 2
            // back left, 3 back right. All four share the name "Leg", so part_bone has to tell
            // them apart by distance.
            const float x = (i % 2 ? 0.13f : -0.13f) * h, z = (i < 2 ? 0.35f : -0.35f) * h;
            part(b, "Leg", rt, Vec3(x, 0.2f * h, z), Vec3(0.1f, 0.4f, 0.1f) * h, engine::PrimitiveType::Box, dark, false);
        }
    } else {
        // The root walks the navigation mesh like any zombie; the bat flies above it. Its
        // spawn boxes stand on the ground, where the agent finds the mesh.
        const float fly = kBatFlyHeight;
        b.body = part(b, "Body", rt, Vec3(0, fly, 0), Vec3(0.5f * h), engine::PrimitiveType::Sphere, skin, false);
        b.head = part(b, "Head", rt, Vec3(0, fly + 0.3f * h, 0.25f * h), Vec3(0.3f * h), engine::PrimitiveType::Sphere,
                      skin, true);
        for (int side : {-1, 1})
            part(b, "Wing", rt, Vec3(0.6f * side * h, fly + 0.05f * h, 0), Vec3(0.8f, 0.05f, 0.4f) * h,
                 engine::PrimitiveType::Box, dark, false);
    }
    // The three branches each set b.body, so it is not null here. add_props and the ragdoll's push
    // rely on it as well.
    b.body->get_component<DismemberOnShot>()->ISBody = true;
}

// The skinned body, whose severed limbs follow the hit parts.
void add_model(Built& b) {
    if (!b.model) return;
    b.skinned = attach_zombie_model(b.root, *b.model);
    if (!b.skinned) return;
    // With a model, part() adds no renderers, so this makes the skinned body the list's only
    // entry.
    b.renderers.emplace_back(b.skinned);
    auto* links = b.root->add_component<SeveredLimbs>();
    engine::Transform* armature = b.root->transform()->find("Model/Armature");
    for (GameObject* p : b.parts) {
        const std::string bone = severed_bone(p->name());
        // A part without a bone to fold gets no link, and SeveredLimbs then leaves the mesh alone
        // for it.
        if (bone.empty() || !armature) continue;
        for (engine::Transform* t : armature->game_object()->get_components_in_children<engine::Transform>(true))
            if (t->game_object()->name() == bone) links->links.push_back({p->transform(), t});
    }
}

// Eyes glow until death; on a model they sit in its head and move with it.
void add_eyes(Built& b, const ZombieKind& k) {
    // Made for each zombie and shared by its two eyes, so dimming one zombie's eyes does not touch
    // the others.
    const auto glow = material("ZombieEyes", Vec3(1.0f, 0.85f, 0.1f), true);
    // Without a skinned body, or without a bone of that name, the eyes hang on the head's hit
    // shape instead, and the places and sizes below switch with them.
    engine::Transform* bone = b.skinned ? model_bone(b.root, "Head") : nullptr;
    // Eye places in the head bone's space of each body, from the generator's faces.
    const Vec3 at = k.body == ZombieBody::Humanoid ? Vec3(0.045f, 0.125f, 0.13f)
                    : k.body == ZombieBody::Dog    ? Vec3(0.04f, 0.045f, 0.09f)
                                                   : Vec3(0.03f, 0.035f, 0.07f);
    for (int side : {-1, 1}) {
        GameObject* eye = GameObject::create("Eye", bone ? bone : b.head->transform());
        // The second set of numbers is in the head shape's own space, which is scaled by the head.
        // On a humanoid of 1.8 m the head's scale is 0.252, so an eye of 0.15 comes out at about
        // 0.038 m.
        eye->transform()->set_local_position(bone ? Vec3(at.x * side, at.y, at.z) : Vec3(0.2f * side, 0.1f, 0.42f));
        eye->transform()->set_local_scale(Vec3(bone ? 0.028f : 0.15f));
        add_mesh(eye, engine::PrimitiveType::Sphere, glow);
        // wire_hit_parts copies this list into the hit parts, so the eyes must exist before it
        // runs.
        b.eyes.emplace_back(eye);
    }
}

// The model's bones by name (one walk of the model, not one per lookup).
struct Bones {
    // Plain pointers into the model just attached, meant for the duration of the build. If a name
    // occurs twice, get() returns the first one met in the walk.
    std::vector<std::pair<std::string, engine::Transform*>> all;
    engine::Transform* get(const std::string& name) const {
        for (const auto& [n, t] : all)
            if (n == name) return t;
        return nullptr;
    }
};

// The bone a hit part follows: by name, or the nearest of several (a dog's legs, a bat's wings).
engine::Transform* part_bone(const Bones& bones, ZombieBody body, GameObject* part) {
    const std::string& n = part->name();
    // The candidates for this part. An unknown name leaves the list empty and the result null, and
    // the caller then gives the part no link.
    std::vector<const char*> names;
    if (n == "Body") names = {body == ZombieBody::Bat ? "Body" : "Spine"};
    else if (n == "Head") names = {"Head"};
    else if (n == "ArmL") names = {"UpperArm_L"};
    else if (n == "ArmR") names = {"UpperArm_R"};
    else if (n == "LegL") names = {"UpperLeg_L"};
    else if (n == "LegR") names = {"UpperLeg_R"};
    else if (n == "Leg") names = {"UpperFront_L", "UpperFront_R", "UpperBack_L", "UpperBack_R"};
    else if (n == "Wing") names = {"Wing_L", "Wing_R"};
    engine::Transform* best = nullptr;
    float best_d = 1e30f;
    for (const char* name : names)
        if (engine::Transform* t = bones.get(name)) {
            // World positions, measured while the skeleton still stands in its bind pose. With a
            // single candidate the distance decides nothing; with several, a dog's front left leg
            // takes whichever of the four upper leg bones lies closest to it. On a tie the earlier
            // name wins.
            const float d = engine::math::length(t->position() - part->transform()->position());
            if (d < best_d) best = t, best_d = d;
        }
    return best;
}

// The limit is set on the Ragdoll class, not on one zombie, so it counts across all of them.
constexpr int kMostLiveRagdolls = 6;

// The skeleton's ragdoll of a humanoid: pelvis, torso, head, upper and lower arms and legs,
// sized in the model's units (the generator's bind pose), limits as a body bends.
engine::Ragdoll* add_humanoid_ragdoll(Built& b, const Bones& bones, std::vector<std::string>& parts_of) {
    using J = engine::Ragdoll::Joint;
    // One row of the skeleton table below, which becomes one entry of the ragdoll at the same
    // index.
    struct Limb {
        const char* bone;
        const char* end;  // the bone its capsule reaches; null: a sphere
        float reach;      // share of the way there (past 1: over the hand or foot)
        float radius;
        float mass;
        int parent;
        J joint;
        float a, b;  // ball: swing, twist; hinge: least and most bend, degrees
        const char* part;  // the hit part whose motion it starts with
    };
    // `parent` is a row number, and a parent must stand above its children, because the bind
    // rotation reads the parent's finished entry. LowerArm_L, row 5, names row 3, UpperArm_L.
    // Adding or moving a row means renumbering the parents and also push_entry in
    // add_bones_to_parts, which counts on the torso being row 1. The masses add up to 67.6.
    static const Limb limbs[] = {
        {"Hips", nullptr, 0, 0.15f, 12.0f, -1, J::Ball, 0, 0, "Body"},
        {"Spine", "Neck", 1.0f, 0.15f, 18.0f, 0, J::Ball, 30, 20, "Body"},
        {"Head", nullptr, 0, 0.13f, 5.0f, 1, J::Ball, 35, 30, "Head"},
        {"UpperArm_L", "LowerArm_L", 1.0f, 0.055f, 2.5f, 1, J::Ball, 80, 45, "ArmL"},
        {"UpperArm_R", "LowerArm_R", 1.0f, 0.055f, 2.5f, 1, J::Ball, 80, 45, "ArmR"},
        {"LowerArm_L", "Hand_L", 1.5f, 0.045f, 1.8f, 3, J::Hinge, -140, 0, "ArmL"},
        {"LowerArm_R", "Hand_R", 1.5f, 0.045f, 1.8f, 4, J::Hinge, -140, 0, "ArmR"},
        {"UpperLeg_L", "LowerLeg_L", 1.0f, 0.08f, 8.0f, 0, J::Ball, 50, 20, "LegL"},
        {"UpperLeg_R", "LowerLeg_R", 1.0f, 0.08f, 8.0f, 0, J::Ball, 50, 20, "LegR"},
        {"LowerLeg_L", "Foot_L", 1.15f, 0.06f, 4.0f, 7, J::Hinge, 0, 140, "LegL"},
        {"LowerLeg_R", "Foot_R", 1.15f, 0.06f, 4.0f, 8, J::Hinge, 0, 140, "LegR"},
    };
    std::vector<engine::Ragdoll::Bone> out;
    for (const Limb& s : limbs) {
        engine::Transform* t = bones.get(s.bone);
        if (!t) return nullptr;  // not the generator's skeleton: no ragdoll
        engine::Ragdoll::Bone r;
        r.bone = t;
        // One axis stands for all three, so the model must be scaled evenly.
        const float unit = t->lossy_scale().x;
        const engine::Quat inv = glm::inverse(t->rotation());
        if (s.end) {
            engine::Transform* e = bones.get(s.end);
            if (!e) return nullptr;
            // Turns the world offset to the next bone into this bone's own space and units. A hand
            // 0.25 m from the elbow at scale 0.5 is 0.5 units away; the reach of 1.5 makes the
            // capsule 0.75 units long, which covers the hand too.
            r.end = inv * (e->position() - t->position()) / unit * s.reach;
        } else if (std::string(s.bone) == "Head") {
            r.centre = Vec3(0.0f, 0.11f, 0.01f);  // the head's middle above its bone
        } else {
            // In this table only Hips gets here: its sphere sits a little below the bone.
            r.centre = Vec3(0.0f, -0.04f, 0.0f);
        }
        r.radius = s.radius;
        r.mass = s.mass;
        r.parent = s.parent;
        r.joint = s.joint;
        // The two numbers of a row change meaning with the joint. For the upper arm's ball, 80 and
        // 45 are swing and twist. For a hinge they are a range about the bone's x axis: the elbow
        // goes from -140 to 0 and the knee from 0 to 140, so each bends one way only and they bend
        // opposite ways.
        if (s.joint == J::Ball) {
            r.swing_deg = s.a;
            r.twist_deg = s.b;
        } else {
            r.hinge_axis = Vec3(1, 0, 0);
            r.hinge_min_deg = s.a;
            r.hinge_max_deg = s.b;
        }
        // The bone's rotation as seen from its parent in the bind pose, the rest position the
        // joint's limits are measured from. It must be taken before anything poses the skeleton.
        // The hips have no parent and skip it.
        if (s.parent >= 0) r.bind_rotation = glm::inverse(out[static_cast<std::size_t>(s.parent)].bone->rotation()) * t->rotation();
        out.push_back(r);
        // Grows in step with `out`, so entry i of both describes the same limb; the caller depends
        // on that.
        parts_of.emplace_back(s.part);
    }
    engine::Ragdoll::set_live_limit(kMostLiveRagdolls);
    // Added only after all bones were found, so a skeleton that does not fit leaves no half-filled
    // ragdoll on the root.
    auto* rag = b.root->add_component<engine::Ragdoll>();
    rag->bones = std::move(out);
    return rag;
}

// Each hit part follows its bone; an ordinary humanoid also gets the skeleton's ragdoll
// (added first: it poses the bones before the parts follow them).
void add_bones_to_parts(Built& b, const ZombieKind& k) {
    // Without a skinned body there are no bones, and the parts stay where build_hit_parts put them
    // under the root.
    if (!b.skinned) return;
    Bones bones;
    if (engine::Transform* model = b.root->transform()->find("Model"))
        for (engine::Transform* t : model->game_object()->get_components_in_children<engine::Transform>(true))
            bones.all.emplace_back(t->game_object()->name(), t);
    std::vector<std::string> parts_of;
    // Dogs, bats and special zombies get null here, and HitPartsOnBones then does not ragdoll
    // them.
    engine::Ragdoll* rag = k.body == ZombieBody::Humanoid && !k.special ? add_humanoid_ragdoll(b, bones, parts_of) : nullptr;
    auto* follow = b.root->add_component<HitPartsOnBones>();
    // Needs add_animator to have run, else this would be null.
    follow->animator = b.anim;
    follow->ragdoll = rag;
    for (GameObject* p : b.parts)
        if (engine::Transform* bone = part_bone(bones, k.body, p)) {
            // The size before link() adds its entry is the index the torso's link will have.
            if (p == b.body) follow->torso = static_cast<int>(follow->links.size());
            follow->link(b.root->transform(), p->transform(), bone);
        }
    // Translates each ragdoll entry's part name into a link index, or -1 if that part has no link.
    // For a humanoid the links are Body 0, Head 1, ArmL 2, LegL 3, ArmR 4, LegR 5, so the table's
    // rows give 0, 0, 1, 2, 4, 2, 4, 3, 5, 3, 5: upper and lower limb start with the same part's
    // motion.
    for (std::size_t i = 0; i < parts_of.size(); ++i) {
        int link = -1;
        for (std::size_t l = 0; l < follow->links.size(); ++l)
            if (follow->links[l].part->game_object()->name() == parts_of[i]) link = static_cast<int>(l);
        follow->ragdoll_link.push_back(link);
    }
    // Row 1 of the limb table is Spine; without a ragdoll there is nothing to push.
    follow->push_entry = rag ? 1 : -1;  // the torso
}

// Props and effects, each shown by chance when the zombie appears.
void add_props(Built& b, const ZombieKind& k) {
    auto* props = b.root->add_component<ZombiePropsEffectSetterScript>();
    // On a model the props ride its bones; the sizes are the same in metres.
    engine::Transform* head_bone = b.skinned ? model_bone(b.root, "Head") : nullptr;
    engine::Transform* chest_bone = b.skinned ? model_bone(b.root, k.body == ZombieBody::Bat ? "Body" : "Chest") : nullptr;
    GameObject* hat = GameObject::create("Hat", head_bone ? head_bone : b.head->transform());
    // A hat under the head shape inherits its scale, but one under a bone does not, so there the
    // head's size is multiplied in. At 1.8 m the head is 0.252, and the hat comes out 1.1 * 0.252,
    // about 0.28 wide, in both cases.
    const float hs = b.head->transform()->local_scale().x;
    hat->transform()->set_local_position(head_bone ? Vec3(0, 0.2f, 0.03f) : Vec3(0, 0.55f, 0));
    hat->transform()->set_local_scale(head_bone ? Vec3(1.1f, 0.3f, 1.1f) * hs : Vec3(1.1f, 0.3f, 1.1f));
    add_mesh(hat, engine::PrimitiveType::Cylinder, material("Hat", Vec3(0.15f, 0.12f, 0.1f)));
    hat->set_active(false);
    GameObject* bag = GameObject::create("Bag", chest_bone ? chest_bone : b.body->transform());
    const Vec3 bs = b.body->transform()->local_scale();
    // Negative z is the zombie's back. The body's depth is multiplied in for the bone: a humanoid
    // of 1.8 m has bs.z = 0.504, so the bag sits about 0.30 behind the chest.
    bag->transform()->set_local_position(chest_bone ? Vec3(0, 0, -0.6f * bs.z) : Vec3(0, 0, -0.6f));
    bag->transform()->set_local_scale(chest_bone ? Vec3(0.6f, 0.5f, 0.3f) * bs : Vec3(0.6f, 0.5f, 0.3f));
    add_mesh(bag, engine::PrimitiveType::Box, material("Bag", Vec3(0.3f, 0.25f, 0.15f)));
    bag->set_active(false);
    props->type01Props = {hat, bag};
    GameObject* flies = GameObject::create("Flies", b.root->transform());
    // The flies hang on the root, not on a bone, so they travel with the zombie but do not follow
    // its head as it moves.
    flies->transform()->set_local_position(Vec3(0, k.height, 0));
    auto* ps = flies->add_component<engine::ParticleSystem>();
    ps->rate = 6.0f;
    ps->loop = true;
    ps->play_on_awake = true;
    ps->size = 0.03f;
    ps->speed = 0.4f;
    ps->spread = 180.0f;
    ps->color = engine::Vec4(0.05f, 0.05f, 0.05f, 1.0f);
    flies->set_active(false);
    props->type01Effects = {flies};
}

// What every hit part shares: splash, eyes, the list of all parts, the "Head Shot" text.
void wire_hit_parts(Built& b, const ZombieKind& k) {
    // One text prefab and one splash prefab are made per zombie and handed to all its parts.
    const auto headshot_text = floating_text_prefab();
    const auto splash = blood_prefab("ImpactBlood", 12, 1.0f);
    // A second pass over the parts is needed because each one gets the full list, itself included,
    // and that list is complete only after build_hit_parts.
    std::vector<engine::Ref<GameObject>> all(b.parts.begin(), b.parts.end());
    for (GameObject* p : b.parts) {
        auto* d = p->get_component<DismemberOnShot>();
        d->ISSpecialZombie = k.special;
        d->ImpactBlood = splash;
        d->Eyes = b.eyes;
        d->DisableParts = all;
        d->UITEXT = headshot_text;
    }
}

void add_animator(Built& b, const ZombieKind& k, const engine::AnimatorControllerRef& controller) {
    b.anim = b.root->add_component<engine::Animator>();
    // The controller declares the parameters, so it goes in before IsRunner is set below. Once
    // Idle is reached, that flag takes the animator on to Runner.
    b.anim->set_controller(controller);
    // Posed every frame even out of view: the hit parts ride the bones, and a slower pose
    // out of sight moves where a zombie can be hit (AnimatorCulling::ReduceWhenUnseen).
    if (k.runner) b.anim->set_bool("IsRunner", true);
}

void add_body_and_agent(Built& b, const ZombieKind& k) {
    // One kinematic body for the whole zombie: its parts become one compound that moves
    // as a unit, instead of six loose shapes each re-placed in the broadphase every frame.
    // A ragdoll still gives each falling part a body of its own.
    auto* body_rb = b.root->add_component<engine::Rigidbody>();
    // Kinematic, so gravity and impacts do not move the zombie; its place comes from the code that
    // moves the root.
    body_rb->set_is_kinematic(true);
    // An upright walker: the player bumps into one capsule inside it, bullets still hit each part.
    body_rb->set_movers_see_one_capsule(k.body == ZombieBody::Humanoid);
    auto* agent = b.root->add_component<engine::NavMeshAgent>();
    agent->speed = k.WalkingSpeed;
    agent->stopping_distance = k.stopping_distance;
    // Humanoids widen with their height up to a cap: 1.8 m gives 0.35, 1.2 m about 0.23, and from
    // 2.7 m upwards it stays at 0.525, so a huge zombie does not become too wide for passages.
    // Dogs and bats keep 0.35.
    agent->radius = k.body == ZombieBody::Humanoid ? 0.35f * std::min(k.height / 1.8f, 1.5f) : 0.35f;
    agent->height = k.height;
}

void add_stats(Built& b, const ZombieKind& k) {
    const Voices& v = voices();
    auto* stats = b.root->add_component<Enmy_Stats_Script>();
    stats->Anim = b.anim;
    // Copies the list, so the renderers must all have been collected by now.
    stats->AllParts = b.renderers;
    stats->Deplying = v.deploy;
    stats->Deaths = v.deaths;
    stats->Headshot = v.headshot;
    stats->GettingHit = v.hit;
    stats->isPaintAbleZombie = k.paintable;
    // Kinds that are not paintable leave both the skins and the painted parts unset.
    if (!k.paintable) return;
    if (b.skinned && !b.model->skins.empty()) {
        stats->ZombieSkins = b.model->skins;
        // One mesh covers the whole body, so one object is enough to repaint it.
        stats->ZombiePartsforPaint = {b.skinned->game_object()};
    } else {
        // Three paints made from the kind's colour: plain, a redder one and a cooler one. They are
        // made anew for each zombie, unlike the model's paints, which are shared by the kind.
        stats->ZombieSkins = {material("Skin0", k.colour), material("Skin1", k.colour * Vec3(1.1f, 0.9f, 0.9f)),
                              material("Skin2", k.colour * Vec3(0.85f, 1.0f, 1.1f))};
        stats->ZombiePartsforPaint = b.paint;
    }
}

void add_movement(Built& b, const ZombieKind& k) {
    const Voices& v = voices();
    auto* move = b.root->add_component<EnmyMovement_Script>();
    move->Anim = b.anim;
    // The mask takes one bit per layer, so the layer's number has to be shifted into place.
    move->PlayerLayerMask = 1u << game::layers::kPlayer;
    move->WalkingSpeed = k.WalkingSpeed;
    move->RunningSpeed = k.RunningSpeed;
    move->SearchRadius = k.SearchRadius;
    move->AttackRadius = k.AttackRadius;
    move->walkingRadius = k.walkingRadius;
    move->AttackDelay = k.AttackDelay;
    // The difficulty is read when the zombie is built. A kind with damage 10 at a factor of 1.5
    // hits for 15, and a later change of difficulty affects only zombies spawned after it.
    move->Damage = k.Damage * game::current_difficulty_level().ZombieDamage;
    move->Attacking = v.attacks;
    if (!k.throws) return;
    const float h = k.height;
    GameObject* held = GameObject::create("HeldStone", b.root->transform());
    // Hung on the root at a share of the height, not on a hand bone: for a zombie of 2 m that is
    // 0.5 to the side, 1.7 up and 0.3 forward. The stone's own scale does not grow with the
    // zombie.
    held->transform()->set_local_position(Vec3(0.25f * h, 0.85f * h, 0.15f * h));
    held->transform()->set_local_scale(Vec3(0.15f));
    add_mesh(held, engine::PrimitiveType::Sphere, material("Venom", Vec3(0.3f, 0.8f, 0.2f), true));
    held->set_active(false);
    move->ThorwObj = held;
    // The thrown object bursts on the player (or into dust when shot).
    move->ThorwObjPrefab = thrown_object_prefab();
}

void add_voice(Built& b, const ZombieKind& k) {
    const Voices& v = voices();
    b.root->add_component<Zombie_Handler>();
    auto* voice = b.root->add_component<ZombieVoice>();
    // The source lives on the root beside the voice script, which plays through it.
    voice->Voice = b.root->add_component<engine::AudioSource>();
    // A crowd's groans and steps give way first when voices run short.
    voice->Voice->priority = engine::AudioPriority::Low;
    // Humans groan, dogs growl low, bats screech high and make no steps.
    switch (k.body) {
        // Pitch and StepVolume are left at the script's own defaults here; the other two bodies
        // override them.
        case ZombieBody::Humanoid: voice->Groans = v.groans; break;
        case ZombieBody::Dog: voice->Groans = v.growls, voice->Pitch = 0.6f, voice->StepVolume = 0.3f; break;
        case ZombieBody::Bat: voice->Groans = v.screeches, voice->Pitch = 1.6f, voice->StepVolume = 0.0f; break;
    }
    // A bat gets neither step clips nor step volume. For the others the list may be empty if no
    // footstep sound was found.
    if (k.body != ZombieBody::Bat) voice->Steps = v.steps;
}

// The order of the steps matters. The model is looked up before the parts, as it decides whether
// they get meshes; it is attached before eyes and props, which hang on its bones; eyes come before
// the wiring that copies them. add_bones_to_parts needs the parts, the skinned body and the
// animator component, and must see the skeleton in its bind pose. Stats and movement then read the
// finished record.
GameObject* build_zombie(const ZombieKind& k, const engine::AnimatorControllerRef& controller) {
    Built b;
    b.root = GameObject::create(k.name + "_zombie");
    b.root->set_layer(game::layers::kEnemy);
    // May be null, and the later steps then take their primitive branch.
    b.model = zombie_model(k);
    build_hit_parts(b, k);
    add_model(b);
    add_eyes(b, k);
    add_props(b, k);
    wire_hit_parts(b, k);
    add_animator(b, k, controller);
    add_bones_to_parts(b, k);
    add_body_and_agent(b, k);
    add_stats(b, k);
    add_movement(b, k);
    add_voice(b, k);
    return b.root;
}

}  // namespace

// Builds the state machine for one kind. Scripts steer it by setting these parameters, and the
// names are matched as text, so the spellings must stay exactly as they are. The attack clips
// carry the events that time the blows.
engine::AnimatorControllerRef zombie_controller(const ZombieKind& k) {
    auto c = std::make_shared<engine::AnimatorController>();
    using engine::ConditionMode;
    c->add_float("MoveAmount").add_float("CrawlMoveAmount").add_float("AttackAmount").add_float("CrawlAttackAmount");
    c->add_trigger("IsAttacking").add_trigger("IsCrawlAttacking").add_trigger("IsRightHit").add_trigger("IsLeftHit");
    c->add_trigger("IsDieing");
    c->add_bool("IsRunner").add_bool("IsCrawling").add_bool("DEAD").add_bool("CommingFromCelling");
    c->add_bool("CommingFromUnderGround");

    const ZombieClips& cl = k.clips;
    // The states play the model's clips (when it has them), retimed to the kinds table so
    // the timing of the blows stays the designers'.
    const ZombieModel* zm = zombie_model(k);
    auto clip = [&](const std::string& name, float length, bool loop) {
        return zombie_clip(zm, name, length, loop ? engine::WrapMode::Loop : engine::WrapMode::Once);
    };
    // A short waiting state: the two entry flags have 0.05 s to be set before the timed transition
    // moves on to Idle.
    c->add_state("Spawn", 0.05f);
    // From a ceiling the model drops in when it has that clip, else it climbs as from the ground.
    const bool drops = zm && zm->model->clip("entry_ceiling");
    c->add_state("FromCeiling", clip(drops ? "entry_ceiling" : "entry", cl.entry, false));
    c->add_state("FromGround", clip("entry", cl.entry, false));
    c->add_state("Idle", clip("idle", cl.idle, true), true);
    c->add_state("Walk", clip("walk", cl.walk, true), true);
    c->add_state("Run", clip("run", cl.run, true), true);
    // The same run clip squeezed to 80% of its length: a stride of 1.0 s takes 0.8 s, so the legs
    // go 1.25 times as fast.
    c->add_state("Runner", clip("run", cl.run * 0.8f, true), true);
    c->add_state("Crawl", clip("crawl", cl.crawl, true), true);
    c->add_state("HitRight", clip("hit", cl.hit, false));
    c->add_state("HitLeft", clip("hit", cl.hit, false));
    c->add_state("Die", clip("death", cl.death, false));
    c->default_state = "Spawn";
    for (int i = 0; i < 3; ++i) {
        auto& s = c->add_state("Attack" + std::to_string(i),
                               clip("attack" + std::to_string(i), cl.attack[static_cast<std::size_t>(i)], false));
        // A reference to the state's own clip. Events stay on the clip, so one that carries them
        // must not be reused by a state that should not strike.
        auto& ev = *s.clip;
        const float len = cl.attack[static_cast<std::size_t>(i)];
        if (k.throws) {
            // Event times are in seconds of the retimed clip. With a length of 1.5 and blow_at of
            // 0.5 the first event comes at 0.3 s and the second at 0.75 s.
            ev.add_event(0.2f * len, "ThrowObjectEventActive");
            ev.add_event(cl.blow_at * len, "ThrowObjectEventDeactive");
        } else {
            ev.add_event(cl.blow_at * len, "MeleeDamage");
        }
    }
    for (int i = 0; i < 2; ++i) {
        auto& s = c->add_state("CrawlAttack" + std::to_string(i),
                               clip("crawl_attack" + std::to_string(i), cl.crawl_attack[static_cast<std::size_t>(i)], false));
        // Crawl attacks strike as melee for all kinds, throwers included.
        s.clip->add_event(
            cl.blow_at * cl.crawl_attack[static_cast<std::size_t>(i)], "MeleeDamage");
    }

    // Entry from a ceiling or the ground, else straight to the locomotion.
    c->add_transition("Spawn", "FromCeiling").when(ConditionMode::If, "CommingFromCelling");
    c->add_transition("Spawn", "FromGround").when(ConditionMode::If, "CommingFromUnderGround");
    // The fallback when neither entry flag is set: it waits for the state's end, whereas the two
    // transitions above can go at once.
    c->add_transition("Spawn", "Idle").exit_at(1.0f);
    c->add_transition("FromCeiling", "Idle").exit_at(1.0f).blend(0.2f);
    c->add_transition("FromGround", "Idle").exit_at(1.0f).blend(0.2f);

    // Reachable from all states, and no transition leads out of Die, so a zombie that enters it
    // stays there.
    c->add_any_state_transition("Die").when(ConditionMode::If, "IsDieing").blend(0.1f);
    // Only the upright moving states react to attacks, hits and the fall into a crawl. An attack
    // in progress therefore plays on when a hit comes in, and a crawling zombie does not flinch.
    for (const char* s : {"Idle", "Walk", "Run", "Runner"}) {
        // A one-way step: Crawl leads only to its own attacks and to Die, so the zombie does not
        // stand up again.
        c->add_transition(s, "Crawl").when(ConditionMode::If, "IsCrawling").blend(0.2f);
        // Each attack owns a window of half a unit to either side of its number. AttackAmount 1
        // lies between 0.5 and 1.5 and picks Attack1, so scripts should set whole numbers from 0
        // to 2.
        for (int i = 0; i < 3; ++i)
            c->add_transition(s, "Attack" + std::to_string(i))
                .when(ConditionMode::If, "IsAttacking")
                .when(ConditionMode::Greater, "AttackAmount", i - 0.5f)
                .when(ConditionMode::Less, "AttackAmount", i + 0.5f)
                .blend(0.1f);
        c->add_transition(s, "HitRight").when(ConditionMode::If, "IsRightHit").blend(0.05f);
        c->add_transition(s, "HitLeft").when(ConditionMode::If, "IsLeftHit").blend(0.05f);
    }
    for (const char* s : {"Idle", "Walk", "Run"})
        c->add_transition(s, "Runner").when(ConditionMode::If, "IsRunner").blend(0.2f);
    // Runner has no transition on MoveAmount; the zombie keeps this gait until the flag is
    // cleared, then passes through Idle and the usual bands.
    c->add_transition("Runner", "Idle").when(ConditionMode::IfNot, "IsRunner").blend(0.2f);
    // MoveAmount is split into bands: below 0.25 Idle, up to 0.75 Walk, above that Run. Both ends
    // are strict, so a value of exactly 0.25 or 0.75 changes nothing and the current state goes
    // on.
    c->add_transition("Idle", "Walk").when(ConditionMode::Greater, "MoveAmount", 0.25f).when(ConditionMode::Less, "MoveAmount", 0.75f).blend(0.2f);
    c->add_transition("Idle", "Run").when(ConditionMode::Greater, "MoveAmount", 0.75f).blend(0.2f);
    c->add_transition("Walk", "Run").when(ConditionMode::Greater, "MoveAmount", 0.75f).blend(0.2f);
    c->add_transition("Run", "Walk").when(ConditionMode::Less, "MoveAmount", 0.75f).when(ConditionMode::Greater, "MoveAmount", 0.25f).blend(0.2f);
    c->add_transition("Walk", "Idle").when(ConditionMode::Less, "MoveAmount", 0.25f).blend(0.2f);
    c->add_transition("Run", "Idle").when(ConditionMode::Less, "MoveAmount", 0.25f).blend(0.2f);
    for (const char* s : {"HitRight", "HitLeft"}) c->add_transition(s, "Idle").exit_at(1.0f).blend(0.1f);
    // Attacks end in Idle even if the zombie was walking; the bands above then pick the gait again
    // from MoveAmount.
    for (int i = 0; i < 3; ++i) c->add_transition("Attack" + std::to_string(i), "Idle").exit_at(1.0f).blend(0.1f);
    for (int i = 0; i < 2; ++i) {
        // The same windows as for the upright attacks, with two choices, so CrawlAttackAmount
        // should be 0 or 1.
        c->add_transition("Crawl", "CrawlAttack" + std::to_string(i))
            .when(ConditionMode::If, "IsCrawlAttacking")
            .when(ConditionMode::Greater, "CrawlAttackAmount", i - 0.5f)
            .when(ConditionMode::Less, "CrawlAttackAmount", i + 0.5f);
        // Back to Crawl and not Idle, which keeps a legless zombie on the ground.
        c->add_transition("CrawlAttack" + std::to_string(i), "Crawl").exit_at(1.0f).blend(0.1f);
    }
    return c;
}

engine::Prefab zombie_prefab(const ZombieKind& kind) {
    // Built once per kind, here while the scene loads (the model too, so the first spawn
    // does not stall the mission): the controller and clips are shared by every copy.
    auto k = std::make_shared<ZombieKind>(kind);
    // This call is also what loads the model, through zombie_model; build_zombie later asks for
    // the same one.
    auto controller = zombie_controller(*k);
    return engine::Prefab{kind.name + "_zombie", [k, controller] { return build_zombie(*k, controller); }};
}

// Each call builds a new controller with its clips, so keep the returned prefab for many spawns
// instead of calling this for each.
engine::Prefab zombie_prefab(const std::string& kind_name) { return zombie_prefab(zombie_kinds().get(kind_name)); }
// The names here and below are keys into the kinds table and must match its entries.
engine::Prefab homeless_zombie() { return zombie_prefab("homeless"); }
engine::Prefab mech_zombie() { return zombie_prefab("mech"); }
engine::Prefab runner_zombie() { return zombie_prefab("runner"); }
engine::Prefab dog_zombie() { return zombie_prefab("dog"); }
engine::Prefab bat_zombie() { return zombie_prefab("bat"); }
engine::Prefab venom_zombie() { return zombie_prefab("venom"); }
engine::Prefab boss_zombie() { return zombie_prefab("boss"); }

engine::GameObject* spawn_box(engine::Vec3 position, SpawnBoxKind kind, engine::Transform* parent) {
    GameObject* go = GameObject::create("ZombieBOX", parent);
    // Set as a world position after the parent is known, so the parent's own place does not shift
    // it.
    go->transform()->set_position(position);
    auto* b = go->add_component<ZombieSpawnBOX_Script>();
    // The two flags exclude each other; a box of any other kind leaves both false.
    b->IsCelling = kind == SpawnBoxKind::Ceiling;
    b->IsUnderGround = kind == SpawnBoxKind::UnderGround;
    return go;
}

engine::GameObject* exploding_barrel(engine::Vec3 position, engine::GameObject* game_manager, engine::Transform* parent) {
    GameObject* go = GameObject::create("Barrel", parent);
    go->set_tag(std::string(game::tags::kBarrel));
    go->transform()->set_position(position);
    go->transform()->set_local_scale(Vec3(0.6f, 0.45f, 0.6f));  // cylinder is 2 tall: 0.9 m
    add_mesh(go, engine::PrimitiveType::Cylinder, material("BarrelRed", Vec3(0.7f, 0.1f, 0.05f)));
    auto* col = go->add_component<engine::CapsuleCollider>();
    // In the barrel's own space, before its scale: radius 0.5 becomes 0.3 m and height 2 becomes
    // 0.9 m, which matches the drawn cylinder.
    col->set_radius(0.5f);
    col->set_height(2.0f);
    auto* b = go->add_component<Barrel_script>();
    b->GameManagerOBJ = game_manager;
    b->ExplodeSound = growl("barrel_boom", 45, 1.2f);
    b->explosion = engine::Prefab{"BarrelBlast", [] {
                                      GameObject* fx = GameObject::create("BarrelBlast");
                                      auto* p = fx->add_component<engine::ParticleSystem>();
                                      p->burst = 60;
                                      p->spread = 180.0f;
                                      p->speed = 6.0f;
                                      p->size = 0.5f;
                                      p->lifetime = 0.8f;
                                      p->color = engine::Vec4(1.0f, 0.6f, 0.1f, 1.0f);
                                      p->end_color = engine::Vec4(0.2f, 0.2f, 0.2f, 0.0f);
                                      p->look = engine::ParticleLook::Fire;
                                      p->play_on_awake = true;
                                      // The blast's flash, dying away, and smoke rising after it.
                                      auto* flash = fx->add_component<engine::PointLight>();
                                      flash->range = 14.0f;
                                      flash->intensity = 6.0f;
                                      flash->fade = 8.0f;
                                      // A child of the blast, so it is removed together with it.
                                      GameObject* smoke = GameObject::create("BlastSmoke", fx->transform());
                                      auto* s = smoke->add_component<engine::ParticleSystem>();
                                      s->burst = 24;
                                      s->spread = 70.0f;
                                      s->speed = 2.0f;
                                      s->size = 0.9f;
                                      s->end_size = 2.6f;
                                      s->lifetime = 1.8f;
                                      // Negative gravity makes the smoke drift upwards, where the
                                      // blood's positive value makes drops fall.
                                      s->gravity = -0.08f;
                                      s->color = engine::Vec4(0.25f, 0.23f, 0.22f, 0.8f);
                                      s->end_color = engine::Vec4(0.45f, 0.45f, 0.46f, 0.0f);
                                      s->look = engine::ParticleLook::Smoke;
                                      s->play_on_awake = true;
                                      // Longer than the smoke's 1.8 s and the fire's 0.8 s, so
                                      // both fade out before the object goes. Raise it along with
                                      // those lifetimes, or the smoke is cut off.
                                      fx->add_component<SelfRemove>(2.0f);
                                      return fx;
                                  }};
    return go;
}

engine::Prefab floating_text_prefab(float seconds) {
    return engine::Prefab{"UITEXT", [seconds] {
                              GameObject* go = GameObject::create("UITEXT");
                              go->set_layer(game::layers::kUi);
                              // Only a starting place in the first row, with the size; PopupRow
                              // places the text again in start(), when it can see the other
                              // pop-ups.
                              go->add_component<engine::RectTransform>()->place(
                                  engine::Anchor::Center, engine::Vec2(0.0f, kPopupFirstRowY), kPopupSize);
                              auto* t = go->add_component<engine::Text>();
                              t->raycast_target = false;  // never takes a touch meant for the HUD
                              t->font_size = 36;
                              t->bold = true;
                              t->alignment = engine::TextAlignment::MiddleCenter;
                              t->color = engine::Vec4(1.0f, 0.9f, 0.2f, 1.0f);
                              // Carries the display time of this text. While the text exists it
                              // holds its row against later ones, so a longer time fills the three
                              // rows sooner.
                              go->add_component<DisableTEXT>()->DestoryTime = seconds;
                              go->add_component<PopupRow>();
                              return go;
                          }};
}

}  // namespace content
