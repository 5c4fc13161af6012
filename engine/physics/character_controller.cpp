#include "engine/physics/character_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"

namespace engine {

using detail::Actor;
using detail::bt;
using detail::from_bt;

namespace {

struct Hit {
    bool hit = false;
    float distance = 0.0f;
    Vec3 normal{0.0f};
    Vec3 point{0.0f};
};

// Sweeps and probes of one controller's capsule against everything it may collide with.
class Mover {
public:
    Mover(PhysicsSystem::Impl& m, const btCollisionObject* self, int layer, float radius, float height)
        : m_(m), self_(self), layer_(layer & 31), shape_(radius, std::max(0.0f, height - 2.0f * radius)) {
        shape_.setMargin(radius);  // a capsule is all margin: keeps the sweep exact
    }

    bool blocks(const btCollisionObject* o) const {
        if (o == self_) return false;
        Actor* a = detail::actor_of(o);
        if (!a || a->dead || a->is_trigger()) return false;
        return (m_.collide_mask[layer_] & (1u << (a->owner->layer() & 31))) != 0;
    }

    // Sweeps `delta` plus `ahead` metres further, so a move that would end inside the skin
    // of a surface still sees it.
    Hit sweep(Vec3 from, Vec3 delta, float ahead = 0.0f) const {
        Hit h;
        float len0 = glm::length(delta);
        if (len0 < 1e-7f) return h;
        delta *= (len0 + ahead) / len0;
        float len = len0 + ahead;
        struct Cb : btCollisionWorld::ClosestConvexResultCallback {
            const Mover* mover;
            btVector3 dir;
            Cb(const btVector3& a, const btVector3& b) : ClosestConvexResultCallback(a, b) {}
            bool needsCollision(btBroadphaseProxy* p) const override {
                auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
                if (!mover->blocks(o)) return false;
                Actor* a = detail::actor_of(o);
                if (!a->rb || !a->rb->movers_see_one_capsule() || !a->compound) return true;
                // One capsule instead of each part: the crowd round the player costs one cast each.
                mover->sweep_capsule_of(*a, *const_cast<Cb*>(this));
                return false;
            }
            btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool world_normal) override {
                btVector3 n = world_normal ? r.m_hitNormalLocal
                                           : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
                // Surfaces we move away from (or along) do not stop us.
                if (n.dot(dir) > -1e-3f) return btScalar(1.0);
                return ClosestConvexResultCallback::addSingleResult(r, world_normal);
            }
        };
        btVector3 a = bt(from), b = bt(from + delta);
        Cb cb(a, b);
        cb.mover = this;
        cb.dir = bt(delta / len);
        from_ = btTransform(btQuaternion::getIdentity(), a);
        to_ = btTransform(btQuaternion::getIdentity(), b);
        m_.dynamics->convexSweepTest(&shape_, from_, to_, cb, 0.0f);
        if (!cb.hasHit()) return h;
        h.hit = true;
        h.distance = cb.m_closestHitFraction * len;
        h.normal = math::normalized(from_bt(cb.m_hitNormalWorld));
        h.point = from_bt(cb.m_hitPointWorld);
        return h;
    }

    // Normal of the surface just under a contact point: a capsule resting on the edge of a
    // step reports a slanted normal although the step top is flat.
    // Probed just beyond the contact, away from the capsule's axis: on a step that is the
    // step's top, on a slope it is the slope again.
    Vec3 surface_below(Vec3 contact, Vec3 axis_point, Vec3 fallback) const {
        Vec3 outward = contact - axis_point;
        outward.y = 0.0f;
        Vec3 p = contact + math::normalized(outward) * 0.01f;
        btVector3 from = bt(p + Vec3(0, 0.05f, 0)), to = bt(p - Vec3(0, 0.1f, 0));
        struct Cb : btCollisionWorld::ClosestRayResultCallback {
            const Mover* mover;
            Cb(const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b) {}
            bool needsCollision(btBroadphaseProxy* p) const override {
                return mover->blocks(static_cast<const btCollisionObject*>(p->m_clientObject));
            }
        } cb(from, to);
        cb.mover = this;
        m_.dynamics->rayTest(from, to, cb);
        if (!cb.hasHit()) return fallback;
        Vec3 n = math::normalized(from_bt(cb.m_hitNormalWorld));
        return n.y > fallback.y ? n : fallback;
    }

    // Pushes the capsule out of anything it overlaps (spawned inside, stood up under a beam).
    Vec3 depenetrate(Vec3 pos) const {
        btCollisionObject probe;
        probe.setCollisionShape(const_cast<btCapsuleShape*>(&shape_));
        for (int it = 0; it < 4; ++it) {
            probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(pos)));
            struct Cb : btCollisionWorld::ContactResultCallback {
                const Mover* mover;
                const btCollisionObject* probe;
                btVector3 push{0, 0, 0};
                float deepest = 0.0f;
                bool needsCollision(btBroadphaseProxy* p) const override {
                    return mover->blocks(static_cast<const btCollisionObject*>(p->m_clientObject));
                }
                btScalar addSingleResult(btManifoldPoint& pt, const btCollisionObjectWrapper* w0, int, int,
                                         const btCollisionObjectWrapper*, int, int) override {
                    float d = pt.getDistance();
                    if (d >= -1e-4f) return 0;
                    // The normal points from object 1 towards object 0.
                    btVector3 n = w0->getCollisionObject() == probe ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB;
                    if (-d > deepest) {
                        deepest = -d;
                        push = n * -d;
                    }
                    return 0;
                }
            } cb;
            cb.mover = this;
            cb.probe = &probe;
            m_.dynamics->contactTest(&probe, cb);
            if (cb.deepest <= 0.0f) break;
            pos += from_bt(cb.push) * 1.01f;
        }
        return pos;
    }

    // Casts the current sweep against one capsule inside the bounds of the body's parts: along
    // their longest side and as thick as the thinnest of the other two (the broadphase only
    // offers the body where those bounds are). Limbs held out past it do not block.
    void sweep_capsule_of(const Actor& a, btCollisionWorld::ConvexResultCallback& cb) const {
        btVector3 lo, hi;
        a.compound->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 half = (hi - lo) * 0.5f;
        const int axis = half.maxAxis();
        const float r = std::min(half[(axis + 1) % 3], half[(axis + 2) % 3]);
        const float straight = std::max(0.0f, 2.0f * (half[axis] - r));
        btCapsuleShape y(r, straight);
        btCapsuleShapeX x(r, straight);
        btCapsuleShapeZ z(r, straight);
        const btConvexShape* capsule = axis == 0 ? static_cast<btConvexShape*>(&x)
                                       : axis == 1 ? static_cast<btConvexShape*>(&y)
                                                   : static_cast<btConvexShape*>(&z);
        const btCollisionObject* o = a.object.get();
        const btTransform pose = o->getWorldTransform() * btTransform(btQuaternion::getIdentity(), (lo + hi) * 0.5f);
        if (axis == 1 && pose.getBasis().getColumn(1).y() > 0.9999f && !reaches_upright(pose.getOrigin(), r, straight))
            return;  // a crowd round the player: most are out of reach of this sweep
        btCollisionWorld::objectQuerySingle(&shape_, from_, to_, const_cast<btCollisionObject*>(o), capsule, pose, cb,
                                            0.0f);
    }

    // Whether the current sweep can come within touch of an upright capsule: seen from above
    // the swept axis must pass within both radii of its centre, and their heights overlap.
    bool reaches_upright(const btVector3& c, float r, float straight) const {
        const btVector3 p0 = from_.getOrigin(), p1 = to_.getOrigin();
        const float reach = r + shape_.getRadius() + 1e-3f;
        const float dx = p1.x() - p0.x(), dz = p1.z() - p0.z();
        const float ex = c.x() - p0.x(), ez = c.z() - p0.z();
        const float len2 = dx * dx + dz * dz;
        const float t = len2 > 0.0f ? std::clamp((ex * dx + ez * dz) / len2, 0.0f, 1.0f) : 0.0f;
        const float qx = ex - dx * t, qz = ez - dz * t;
        if (qx * qx + qz * qz > reach * reach) return false;
        const float own = shape_.getHalfHeight() + shape_.getRadius(), theirs = 0.5f * straight + r;
        return std::min(p0.y(), p1.y()) - own <= c.y() + theirs + 1e-3f &&
               std::max(p0.y(), p1.y()) + own >= c.y() - theirs - 1e-3f;
    }

private:
    PhysicsSystem::Impl& m_;
    const btCollisionObject* self_;
    int layer_;
    btCapsuleShape shape_;
    mutable btTransform from_, to_;  // the sweep under way
};

}  // namespace

CharacterController::CharacterController() : CapsuleCollider(Kind::Capsule) {}

std::uint32_t CharacterController::move(Vec3 offset) {
    if (!is_active_and_enabled() || !std::isfinite(offset.x) || !std::isfinite(offset.y) || !std::isfinite(offset.z))
        return flags_;
    PhysicsSystem& ps = World::current().system<PhysicsSystem>();
    PhysicsSystem::Impl& m = ps.impl();
    m.resolve();

    Transform* t = transform();
    Vec3 s = glm::abs(t->lossy_scale());
    float r = std::fabs(radius()) * std::max(s.x, s.z);
    float h = std::max(std::fabs(height()) * s.y, 2.0f * r);
    if (r <= 0.0f) return flags_;
    Vec3 origin = t->position();
    Vec3 to_center = t->rotation() * (center() * t->lossy_scale());
    Vec3 start = origin + to_center;

    const btCollisionObject* self = actor_ && actor_->object ? actor_->object.get() : nullptr;
    Mover mv(m, self, game_object()->layer(), r, h);
    const float skin = skin_width_;
    const float walkable = std::cos(slope_limit_ * math::kDeg2Rad);
    const bool was_grounded = is_grounded();
    const Vec3 up = math::up();
    const float bottom = h * 0.5f;  // centre to the lowest point

    Vec3 pos = mv.depenetrate(start);
    const Vec3 begin = pos;
    float v = offset.y;
    Vec3 horiz(offset.x, 0.0f, offset.z);
    bool has_h = math::sqr_length(horiz) > 1e-12f;

    auto slide = [&](Vec3& p, Vec3 delta, std::uint32_t& fl) {
        Vec3 rem = delta;
        for (int it = 0; it < 4 && math::sqr_length(rem) > 1e-10f; ++it) {
            float len = glm::length(rem);
            Vec3 dir = rem / len;
            Hit hit = mv.sweep(p, rem, skin * 4.0f);
            float facing = hit.hit ? std::max(-glm::dot(dir, hit.normal), 0.25f) : 1.0f;
            float travel = hit.hit ? std::max(0.0f, hit.distance - skin / facing) : len;
            if (travel >= len) {
                p += rem;
                return;
            }
            p += dir * travel;
            fl |= CollisionSides;
            // Walls and edges stop the horizontal part only; climbing is the step's job.
            Vec3 nh(hit.normal.x, 0.0f, hit.normal.z);
            if (math::sqr_length(nh) < 1e-6f) return;
            nh = glm::normalize(nh);
            rem = dir * (len - travel);
            rem -= nh * glm::dot(rem, nh);
            rem.y = 0.0f;
            if (glm::dot(rem, delta) <= 0.0f) return;
        }
    };

    // Down: returns the surface normal landed on (zero when nothing was touched) and
    // leaves the contact point in `touched`.
    Vec3 touched(0.0f);
    auto descend = [&](Vec3& p, float down, bool snap, std::uint32_t& fl) -> Vec3 {
        float reach = down + (snap ? step_offset_ : 0.0f);
        if (reach <= 1e-7f) return Vec3(0.0f);
        Vec3 dn = -up;
        Vec3 rem = dn * reach;
        float base = down;
        for (int it = 0; it < 3 && math::sqr_length(rem) > 1e-10f; ++it) {
            float len = glm::length(rem);
            Vec3 dir = rem / len;
            Hit hit = mv.sweep(p, rem, skin * 4.0f);
            float facing = hit.hit ? std::max(-glm::dot(dir, hit.normal), 0.25f) : 1.0f;
            float travel = hit.hit ? std::max(0.0f, hit.distance - skin / facing) : len;
            if (travel >= len) {
                // Nothing within reach (the snap distance included): fall only by what was asked.
                p += dir * std::min(len, base);
                return Vec3(0.0f);
            }
            Vec3 n = hit.normal;
            if (n.y > 0.0f && n.y < walkable) n = mv.surface_below(hit.point, p, n);
            touched = hit.point;
            if (n.y >= walkable) {
                if (travel > base && !snap) travel = base;
                p += dir * travel;
                fl |= CollisionBelow;
                return n;
            }
            if (travel > base) {
                // Only reachable by snapping, and too steep to stand on: leave it.
                p += dir * base;
                return Vec3(0.0f);
            }
            p += dir * travel;
            if (n.y <= 0.0f) return n;
            // Too steep: slide down along it.
            float left = len - travel;
            base -= travel;
            rem = dir * left;
            rem -= hit.normal * glm::dot(rem, hit.normal);
            if (math::sqr_length(rem) < 1e-10f) return n;
            snap = false;
        }
        return Vec3(0.0f);
    };

    std::uint32_t fl = CollisionNone;
    // Up: the step lift plus any upward part of the move.
    float lift = has_h ? step_offset_ : 0.0f;
    float up_total = lift + std::max(v, 0.0f);
    float raised = 0.0f;
    if (up_total > 0.0f) {
        Hit hit = mv.sweep(pos, up * up_total, skin);
        raised = hit.hit ? std::min(up_total, std::max(0.0f, hit.distance - skin)) : up_total;
        if (raised < up_total && v > 0.0f) fl |= CollisionAbove;
        pos += up * raised;
    }
    if (has_h) slide(pos, horiz, fl);
    float down = std::max(raised - v, 0.0f);
    bool snap = was_grounded && v <= 0.0f;
    Vec3 landed = descend(pos, down, snap, fl);

    // The lift carried us onto something too steep to walk, or onto an edge higher than a
    // step: take the move again unlifted.
    bool too_steep = landed.y > 0.0f && landed.y < walkable;
    bool too_high = landed.y > 0.0f && touched.y - (begin.y - bottom) > step_offset_ + 0.01f;
    if (has_h && lift > 0.0f && pos.y > begin.y + 1e-3f && (too_steep || too_high)) {
        pos = begin;
        fl = CollisionNone;
        float raised2 = 0.0f;
        if (v > 0.0f) {
            Hit hit = mv.sweep(pos, up * v, skin);
            raised2 = hit.hit ? std::min(v, std::max(0.0f, hit.distance - skin)) : v;
            if (raised2 < v) fl |= CollisionAbove;
            pos += up * raised2;
        }
        slide(pos, horiz, fl);
        descend(pos, std::max(-v, 0.0f), snap, fl);
    }

    flags_ = fl;
    Vec3 moved = pos - start;
    t->set_position(origin + moved);
    float dt = World::current().clock().delta_time();
    velocity_ = dt > 0.0f ? moved / dt : Vec3(0.0f);
    // Keep our own Bullet object where we are now, so rays this frame see the player.
    if (actor_ && actor_->object) {
        actor_->object->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(pos)));
        actor_->version = t->version();
        actor_->parts[0].version = actor_->version;
        if (actor_->in_world) m.dynamics->updateSingleAabb(actor_->object.get());
    }
    return flags_;
}

bool CharacterController::simple_move(Vec3 speed) {
    float dt = World::current().clock().delta_time();
    float g = -World::current().system<PhysicsSystem>().gravity().y;
    if (is_grounded())
        fall_speed_ = 0.0f;
    else
        fall_speed_ += g * dt;
    Vec3 step(speed.x * dt, -(fall_speed_ + g * dt) * dt, speed.z * dt);
    move(step);
    return is_grounded();
}

}  // namespace engine
