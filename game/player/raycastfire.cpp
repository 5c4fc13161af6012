/*
 * Casts rays from this object to resolve shots and melee blows, and one more each frame to drive
 * the crosshair. fire() sends projectilecount separate bullets, and each one handles its own hit:
 * zombie, barrel and thrown-object effects first, then the push, the tracer, the damage message
 * and the impact mark. Melee is a shorter variant with its own reach and without tracer or mark.
 * Shots and the per-frame ray share range and mask, so the crosshair reacts to the same layers
 * that a bullet can strike.
 */
#include "game/player/raycastfire.h"

#include "engine/core/random.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "game/common/layers_and_tags.h"
#include "game/player/Thrown_obj_Script.h"
#include "game/player/player_links.h"

using namespace engine;
namespace tags = game::tags;

raycastfire::raycastfire() {
    expose("fire", [this] { fire(); });
    expose("firebullet", [this] { firebullet(); });
    expose("fireMelee", [this] { fireMelee(); });
    expose("AutoIsOneHSDisabler", [this] { AutoIsOneHSDisabler(); });
}

void raycastfire::fire() {
    // Each projectile draws its own scatter, so a count above 1 spreads like a shotgun.
    for (int i = 0; i < projectilecount; ++i) firebullet();
}

// A null result means the tag has no template; the caller also checks that the returned prefab is
// set before it spawns anything.
const Prefab* raycastfire::impact_for_tag(std::string_view tag) const {
    if (tag == tags::kUntagged) return &impactnormal;
    if (tag == tags::kConcrete) return &impactconcrete;
    if (tag == tags::kNodecal) return &impactnodecal;
    if (tag == tags::kMetal) return &impactmetal;
    if (tag == tags::kWood) return &impactwood;
    if (tag == tags::kWater) return &impactwater;
    if (tag == tags::kGlass) return &impactglass;
    if (tag == tags::kFlesh || tag == tags::kHitBox || tag == tags::kHeadshot) return &impactblood;
    return nullptr;
}

namespace {
// Turns `up` onto `normal` by the shortest arc.
Quat up_to(Vec3 normal) {
    const Vec3 n = math::normalized(normal);
    const Vec3 axis = math::cross(math::up(), n);
    const float a = math::angle(math::up(), n);
    // When the normal is parallel to up the cross product vanishes and gives no axis to turn
    // about. A floor needs no turn, while a ceiling gets a half turn about right.
    if (math::length(axis) < 1e-6f) return a > 90.0f ? math::angle_axis(180.0f, math::right()) : math::identity();
    return math::angle_axis(a, axis);
}
}  // namespace

void raycastfire::firebullet() {
    Transform* t = transform();
    const float r1 = Random::range(-inaccuracy, inaccuracy);
    const float r2 = Random::range(-inaccuracy, inaccuracy);
    const Vec3 fwd = t->forward();
    // The scatter is added to the forward vector, so inaccuracy is a slope and not an angle: 0.1
    // allows about 5.7 degrees on each axis.
    const Vec3 dir = fwd + t->up() * r1 + t->right() * r2;

    RaycastHit hit;
    // A miss ends here, so it draws no tracer either.
    if (!Physics::raycast(t->position(), dir, hit, range, mask)) return;
    GameObject* struck = hit.collider->game_object();
    if (struck->layer() == game::layers::kBulletStopper) return;
    const std::string& tag = struck->tag();

    if (tag == tags::kZombie || tag == tags::kZombieHead) {
        // This has to come before zombie_hit, because mark_hit only marks a part whose life is
        // still above zero; the killing shot would otherwise show no marker.
        mark_hit(struck);
        if (player_links::zombie_hit(struck, damage, force)) {
            player_links::score_kill(GameManagerOBJ.get());
            player_links::rage_bullet_kill(game_object());
        }
    }
    if (tag == tags::kBarrel) player_links::barrel_hit(struck, damage);
    if (tag == tags::kThownObj)
        if (auto* thrown = struck->get_component<Thrown_obj_Script>()) thrown->Take_Hit();

    // The push follows the unscattered forward axis, not the ray's own direction.
    if (hit.rigidbody) hit.rigidbody->add_force_at_position(force * fwd, hit.point);

    if (lineprefab) {
        if (GameObject* line = instantiate(lineprefab, t->position(), t->rotation())) {
            if (auto* lr = line->get_component_in_children<LineRenderer>()) {
                lr->set_position_count(2);
                // The ray starts at this object, but the tracer is drawn from the muzzle when
                // there is one.
                lr->set_position(0, currentmuzzle ? currentmuzzle->position() : t->position());
                lr->set_position(1, hit.point);
            }
        }
    }

    // The struck object may have gone with the hit (a thrown object bursts at once).
    GameObject* still = hit.collider ? hit.collider->game_object() : nullptr;
    if (still && still->layer() == game::layers::kEnemy) still->send_message_upwards("Damage", damage);

    if (const Prefab* fx = impact_for_tag(tag); fx && *fx) {
        // The right-hand factor acts first: the mark spins about its own up axis by up to 90
        // degrees either way, then tilts onto the surface, so repeated hits don't look alike.
        const Quat rot = up_to(hit.normal) * math::angle_axis(static_cast<float>(Random::range(-90, 90)), math::up());
        // Parenting makes the mark move with what was struck; an object already on its way out is
        // not used as a parent.
        if (GameObject* mark = instantiate(*fx, hit.point, rot))
            if (still && !still->destroy_pending()) mark->transform()->set_parent(still->transform(), true);
    }
}

void raycastfire::fireMelee() {
    Transform* t = transform();
    const float r1 = Random::range(-0.1f, 0.1f);
    const float r2 = Random::range(-0.1f, 0.1f);
    const Vec3 fwd = t->forward();
    const Vec3 dir = fwd + t->up() * r1 + t->right() * r2;

    RaycastHit hit;
    // Melee reach is fixed at 3 units and ignores range, though it still obeys mask.
    if (!Physics::raycast(t->position(), dir, hit, 3.0f, mask)) return;
    GameObject* struck = hit.collider->game_object();
    if (hit.rigidbody) hit.rigidbody->add_force_at_position(5000.0f * fwd, hit.point);
    const bool zombie = struck->compare_tag(tags::kZombie) || struck->compare_tag(tags::kZombieHead);
    if (zombie) mark_hit(struck);
    // The 1000 points go up from whatever was struck, with no tag or layer check, while zombie_hit
    // below is passed the damage field.
    struck->send_message_upwards("Damage", 1000.0f);
    if (zombie && player_links::zombie_hit(struck, damage, force)) player_links::score_kill(GameManagerOBJ.get());
}

void raycastfire::mark_hit(GameObject* part) {
    float life = 0.0f;
    // Nothing is shown when the part has no readable life or is already dead.
    if (hitMarker && player_links::enemy_life(part, life) && life > 0.0f)
        hitMarker->Show(part->compare_tag(tags::kZombieHead));
}

void raycastfire::show_enemy_health(bool on) {
    // The state is compared first so that set_active is called only on a change, as update() asks
    // for this every frame.
    if (EnemyCrossHair && EnemyCrossHair->active_self() != on) EnemyCrossHair->set_active(on);
    if (EnemyHealth && EnemyHealth->active_self() != on) EnemyHealth->set_active(on);
}

void raycastfire::update() {
    Transform* t = transform();
    RaycastHit hit;
    // In auto-fire mode the target's layer alone decides startFire, and the return leaves the
    // health display untouched.
    if (isAutoFire) {
        if (Physics::raycast(t->position(), t->forward(), hit, range, mask)) {
            startFire = hit.collider->game_object()->layer() == game::layers::kEnemy;
            if (crossHair) crossHair->set_bool("isFire", startFire);
        }
        return;
    }
    // Set before the ray is cast, so the crosshair follows the button even when nothing is in
    // range.
    if (crossHair) crossHair->set_bool("isFire", isFireBtnPressed);
    if (!Physics::raycast(t->position(), t->forward(), hit, range, mask)) return;
    GameObject* struck = hit.collider->game_object();
    if (struck->layer() == game::layers::kEnemy) {
        float life = 0.0f;
        const bool known = player_links::enemy_life(struck, life);
        if (known && life > 0.0f) {
            show_enemy_health(true);
            if (EnemyHealthbar) EnemyHealthbar->set_fill_amount(life);
        } else {
            show_enemy_health(false);
        }
        // With the trigger held the bar is also written at zero life, which the branch above
        // skips, so a kill empties it.
        if (isFireBtnPressed) {
            if (EnemyHealthbar && known) EnemyHealthbar->set_fill_amount(life);
            if (crossHair) crossHair->set_bool("isFire", true);
        }
    } else {
        show_enemy_health(false);
        if (!isFireBtnPressed && crossHair) crossHair->set_bool("isFire", false);
    }
}
