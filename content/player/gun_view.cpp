/*
 * Drives what is seen of firing and running: ejected casings, the muzzle flash, grenade models and
 * the bob of a carried weapon. pooled_casing returns a Prefab whose function takes a casing from a
 * fixed pool, picks its velocity and spin, finds the ground and launches it; ShellCasing::update
 * then moves it until its lifetime ends. Models come through the cache in effect_model, and the
 * add functions for flash and grenade return false when theirs is missing. add_run_clip builds a
 * run and a rest clip, and GunRunClip fades between them by watching the gun's rotation.
 */
#include "content/player/gun_view.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "game/common/layers_and_tags.h"

using namespace engine;

namespace content {

ModelRef effect_model(const std::string& stem) {
    static std::mutex mu;
    static std::map<std::string, ModelRef> cache;
    std::lock_guard<std::mutex> lock(mu);
    auto it = cache.find(stem);
    if (it == cache.end()) {
        ModelRef m = model(asset_file("models/guns/" + stem + ".glb"));
        // A failed load is stored as null, so each missing file is tried once.
        it = cache.emplace(stem, m->placeholder() ? nullptr : m).first;
    }
    return it->second;
}

GameObject* instantiate_effect(const Model& m, Transform* parent, int layer) {
    GameObject* root = instantiate(m, parent);
    for (auto* t : root->get_components_in_children<Transform>(true)) t->game_object()->set_layer(layer);
    return root;
}

// ---------------------------------------------------------------- casings

void ShellCasing::launch(Vec3 velocity, Vec3 spin_deg, float ground_y, double now) {
    velocity_ = velocity;
    spin_ = spin_deg;
    ground_y_ = ground_y;
    launched_at_ = now;
    bounces_ = 0;
}

void ShellCasing::update() {
    const double now = Time::time();
    if (now - launched_at_ >= kLifetime) {
        // Switched off, not destroyed, so that the pool can launch it again.
        game_object()->set_active(false);
        return;
    }
    const float dt = static_cast<float>(Time::delta_time());
    if (dt <= 0.0f) return;
    Transform* t = transform();
    Vec3 p = t->position();
    if (bounces_ < 3) {
        velocity_.y -= 9.81f * dt;
        p += velocity_ * dt;
        // The step is multiplied on the left, so the casing turns about the world's axes and not
        // its own.
        t->set_rotation(math::euler(spin_ * dt) * t->rotation());
        // Brass on the ground: a low hop, then it lies where it stopped.
        if (p.y < ground_y_ + 0.005f && velocity_.y < 0.0f) {
            // The test above also asks for downward motion, so a casing already hopping up is not
            // counted twice. It is set 5 mm above the ground before it rebounds.
            p.y = ground_y_ + 0.005f;
            ++bounces_;
            velocity_ = Vec3(velocity_.x * 0.5f, -velocity_.y * 0.3f, velocity_.z * 0.5f);
            spin_ *= 0.4f;
            // A count of 3 means at rest, and the motion block is skipped from then on. A landing
            // at 3 m/s rebounds at 0.9, the next at about 0.27, and the third touch ends it; a
            // landing slower than about 0.67 m/s ends at once.
            if (bounces_ >= 3 || velocity_.y < 0.2f) bounces_ = 3;
        }
        t->set_position(p);
    }
}

CasingPool* CasingPool::create(GameObject* owner, int layer) {
    GameObject* g = GameObject::create("CasingPool");
    g->set_layer(layer);
    auto* pool = g->add_component<CasingPool>();
    pool->owner_ = owner;
    const char* stems[] = {"casing_pistol", "casing_rifle", "casing_shell"};
    for (int k = 0; k < 3; ++k)
        if (const ModelRef m = effect_model(stems[k]))
            for (const ModelMesh& mesh : m->meshes)
                for (const ModelPrimitive& prim : mesh.primitives) pool->looks_[k].parts.emplace_back(prim.mesh, prim.material);
    // Each casing gets as many pieces as the largest look needs, and at least one, so any casing
    // can take any kind later without creating objects. Looks of 1, 2 and 1 parts give two pieces
    // each.
    std::size_t parts = 1;
    for (const Look& l : pool->looks_) parts = std::max(parts, l.parts.size());
    for (int i = 0; i < kSize; ++i) {
        GameObject* c = GameObject::create("Casing", g->transform());
        c->set_layer(layer);
        for (std::size_t k = 0; k < parts; ++k) {
            GameObject* piece = GameObject::create("piece", c->transform());
            piece->set_layer(layer);
            piece->add_component<MeshRenderer>();
        }
        pool->casings_.push_back(c->add_component<ShellCasing>());
        c->set_active(false);
    }
    return pool;
}

ShellCasing* CasingPool::take(CasingKind kind) {
    ShellCasing* pick = nullptr;
    for (ShellCasing* c : casings_) {
        if (!c->flying()) {
            pick = c;
            break;
        }
        // None free so far, so the earliest launch is remembered: a full pool takes back the
        // casing that has been out longest.
        if (!pick || c->launched_at() < pick->launched_at()) pick = c;
    }
    if (!pick) return nullptr;
    // The enum's value is the index here, so CasingKind must keep the order of the stems in
    // create.
    const Look& look = looks_[static_cast<int>(kind)];
    Transform* t = pick->transform();
    for (int k = 0; k < t->child_count(); ++k) {
        GameObject* piece = t->child(k)->game_object();
        const bool used = static_cast<std::size_t>(k) < look.parts.size();
        if (used) {
            auto* r = piece->get_component<MeshRenderer>();
            r->mesh = look.parts[static_cast<std::size_t>(k)].first;
            r->set_shared_material(look.parts[static_cast<std::size_t>(k)].second);
        }
        // Pieces beyond this look's parts are hidden, or they would still show the mesh of the
        // kind the casing had before.
        piece->set_active(used);
    }
    pick->game_object()->set_active(true);
    return pick;
}

void CasingPool::update() {
    // The pool is created without a parent, so it does not go away with its owner; this check
    // removes it and the casings below it.
    if (!owner_) World::current().destroy(game_object());
}

Prefab pooled_casing(CasingPool* pool, CasingKind kind, Transform* port, CharacterController* body) {
    // The Prefab can outlive the pool, the port and the body, so it holds Refs and tests them at
    // each spawn instead of keeping the bare pointers.
    Ref<CasingPool> p = pool;
    Ref<Transform> at = port;
    Ref<CharacterController> mover = body;
    return Prefab{"Casing", [p, kind, at, mover]() -> GameObject* {
                      if (!p || !at) return nullptr;
                      ShellCasing* c = p->take(kind);
                      if (!c) return nullptr;
                      // Out to the right and up, slower than real brass so that it shows
                      // for a few frames in the weapon camera's narrow view.
                      const Quat r = at->rotation();
                      Rng& d = p->dice();
                      const Vec3 out(d.range(1.0f, 1.5f), d.range(1.3f, 1.9f), d.range(-0.5f, 0.0f));
                      Vec3 v = r * out;
                      // The body's own velocity is added so that a casing thrown at a run keeps up
                      // with the player instead of dropping behind. Without a body it gets the
                      // throw alone.
                      if (mover) v += mover->velocity();
                      const Vec3 spin(d.range(-1400.0f, 1400.0f), d.range(-600.0f, 600.0f), d.range(600.0f, 1500.0f));
                      // The ground under the port, once: the casing hops on it.
                      float ground = at->position().y - 1.6f;
                      RaycastHit hit;
                      // Enemies are taken out of the mask, or a casing could hop at the height of
                      // one standing under the port.
                      const std::uint32_t world = game::layers::kBulletMask & ~(1u << game::layers::kEnemy);
                      // With nothing hit within 4 m, the guess of 1.6 m below the port stands.
                      if (Physics::raycast(at->position(), Vec3(0.0f, -1.0f, 0.0f), hit, 4.0f, world)) ground = hit.point.y;
                      c->launch(v, spin, ground, Time::time());
                      return c->game_object();
                  }};
}

// ---------------------------------------------------------------- the flash

bool add_flash_model(GameObject* muzzle, float scale) {
    const ModelRef m = effect_model("muzzle_flash");
    if (!m) return false;
    GameObject* f = instantiate_effect(*m, muzzle->transform(), muzzle->layer());
    f->transform()->set_local_scale(Vec3(scale));
    return true;
}

// ---------------------------------------------------------------- grenades

bool add_grenade_model(GameObject* grenade, const std::string& stem) {
    const ModelRef m = effect_model(stem);
    if (!m) return false;
    instantiate_effect(*m, grenade->transform(), grenade->layer());
    return true;
}

// ---------------------------------------------------------------- the run clip

void GunRunClip::on_enable() {
    // A weapon drawn again starts at rest, whatever it was doing when put away.
    running_ = false;
    // Stopped first, then the pose is cleared by hand, so that half a stride is not carried into
    // the next draw.
    if (auto* cp = get_component<ClipPlayer>()) cp->stop();
    transform()->set_local_position(Vec3(0.0f));
    transform()->set_local_rotation(math::identity());
}

void GunRunClip::update() {
    if (!gun) return;
    auto* cp = get_component<ClipPlayer>();
    if (!cp) return;
    // The run pose turns the weapon away from its rest rotation; the clip follows it in
    // and out, a few degrees either side so that it does not flicker at the edge.
    const float turned = math::angle(gun->local_rotation(), math::identity());
    // Between 3 and 6 degrees the state is kept: at 4 degrees a running clip runs on and a resting
    // one stays at rest.
    if (!running_ && turned > 6.0f) {
        running_ = true;
        cp->cross_fade("run", fade);
    } else if (running_ && turned < 3.0f) {
        running_ = false;
        cp->cross_fade("rest", fade);
    }
}

void add_run_clip(GameObject* carry, Transform* gun) {
    auto* cp = carry->add_component<ClipPlayer>();
    // GunRunClip decides which clip plays, so none may start by itself.
    cp->play_automatically = false;
    // One stride pair at running pace: the hands drop and cant the weapon inward, bob
    // twice (each footfall) and sway once from side to side.
    const float len = 0.66f;
    auto run = make_clip("run", len, WrapMode::Loop);
    auto& t = run->track("");
    const int steps = 8;
    // Nine keys for eight steps: the last repeats the pose of the first, since `a` goes from 0 to
    // a full turn, and the loop closes without a jump.
    for (int i = 0; i <= steps; ++i) {
        const float s = static_cast<float>(i) / steps, a = s * 2.0f * 3.14159265f;
        // The absolute sine peaks twice a loop and the plain sine once. At i = 2 and i = 6 the
        // height is -0.057 both times, while x goes from -0.018 to -0.042.
        t.position_key(len * s, Vec3(-0.03f + 0.012f * std::sin(a), -0.045f - 0.012f * std::abs(std::sin(a)), -0.02f + 0.004f * std::cos(2.0f * a)));
        t.euler_key(len * s, Vec3(6.0f + 2.5f * std::abs(std::sin(a)), -10.0f + 2.0f * std::sin(a), 16.0f + 3.0f * std::sin(a)));
    }
    cp->add_clip(run);
    auto rest = make_clip("rest", 0.25f);
    // One key is enough, because the cross fade brings the weapon here from whatever point of the
    // stride it had reached.
    rest->track("").position_key(0.0f, Vec3(0.0f)).euler_key(0.0f, Vec3(0.0f));
    cp->add_clip(rest);
    carry->add_component<GunRunClip>()->gun = gun;
}

}  // namespace content
