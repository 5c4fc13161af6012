/*
 * Keeps a Bullet world in step with the game's colliders and rigidbodies and answers ray, sweep
 * and overlap queries on it. Changed components wait in the dirty lists until resolve turns them
 * into actors, each holding one Bullet object and its shapes; sync_poses then copies moved
 * transforms in. A fixed step runs resolve, sync_poses, the Bullet step, write_back,
 * gather_contacts, deliver_events and resolve again, and each stage relies on what the one before
 * it left. Transform versions are the shared signal: an actor whose stored version equals its
 * owner's counts as unmoved, so code that moves either side must store versions too.
 */
#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btBoxBoxDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_internal.h"

namespace engine {
namespace detail {

// rebuild stores the Actor's address as the object's user pointer, so an Actor must stay at one
// address for life; that is why the actor list holds unique_ptrs. The query object and ragdoll
// bodies have no actor and give null, which callers have to expect.
Actor* actor_of(const btCollisionObject* o) { return o ? static_cast<Actor*>(o->getUserPointer()) : nullptr; }

// Versions are sums along the parent chain, so this is the part's version below its owner.
std::uint64_t part_version(const Part& p, std::uint64_t owner_version) {
    // With the owner at 12 and the part at 15 the result is 3. When only the owner moves they
    // become 13 and 16, and the result is still 3, so a body carrying its limbs does not look like
    // a change of its parts.
    return p.collider->transform()->version() - owner_version;
}

// The check on rb matters because destroy_actor clears it while the type stays Body. A trigger or
// kinematic body may move and still give false here.
bool Actor::is_dynamic() const { return type == Type::Body && rb && !rb->is_kinematic(); }

// Maps the index Bullet reports for a hit or contact back to a collider. With a compound it is
// matched against Part::child; without one the index is ignored, because just one shape can be in
// use.
Collider* Actor::collider_of(int index) const {
    // A body may have no colliders at all, and a destroyed actor has lost its parts, so callers
    // must handle null.
    if (parts.empty()) return nullptr;
    if (compound) {
        for (const Part& p : parts)
            if (p.child == index) return p.collider;
        // A point on a mesh child reports the triangle, not the child; take the first part.
        return parts.front().collider;
    }
    // Inactive parts have no shape in the simulation, so the first active one is the shape that
    // was hit.
    for (const Part& p : parts)
        if (p.active) return p.collider;
    return parts.front().collider;
}

namespace {
// A mesh has no centre setting of its own: its vertices already carry the offset, so it gets zero.
Vec3 collider_center(const Collider& c) {
    switch (c.kind()) {
        case Collider::Kind::Box: return static_cast<const BoxCollider&>(c).center();
        case Collider::Kind::Sphere: return static_cast<const SphereCollider&>(c).center();
        case Collider::Kind::Capsule: return static_cast<const CapsuleCollider&>(c).center();
        case Collider::Kind::Mesh: break;
    }
    return Vec3(0.0f);
}

// collider_pose for a collider one level below a transform whose world rotation and scale
// are at hand: the same sums as Transform::rotation and lossy_scale, without the chain walks.
void child_collider_pose(const Collider& c, Quat parent_rotation, Vec3 parent_scale, Vec3& pos, Quat& rot,
                         Vec3& scale) {
    // Valid only when the given rotation and scale belong to this transform's direct parent;
    // sync_poses checks that before choosing this over collider_pose.
    Transform* t = c.transform();
    scale = parent_scale * t->local_scale();
    rot = glm::normalize(parent_rotation * t->local_rotation());
    pos = t->position() + rot * (collider_center(c) * scale);
}
}  // namespace

// The centre is in local units, so it is scaled first, then rotated, then moved. A centre of (0,
// 1, 0) with scale 2 and a quarter turn about Z becomes (0, 2, 0), then (-2, 0, 0), and is added
// to the position.
void collider_pose(const Collider& c, Vec3& pos, Quat& rot, Vec3& scale) {
    Transform* t = c.transform();
    scale = t->lossy_scale();
    rot = t->rotation();
    pos = t->position() + rot * (collider_center(c) * scale);
}

bool make_shape(Part& p, Vec3 scale) {
    // The old mesh shape points into p.mesh, so the shape has to go first. rebuild drops the
    // collision object and the compound before calling here, since both point at this shape.
    p.shape.reset();
    p.mesh.reset();
    const Collider& c = *p.collider;
    Vec3 s = glm::abs(scale);
    const float tiny = 1e-6f;
    // A primitive flattened on one axis has no volume left. Returning false leaves the part
    // without a shape, and rebuild marks it inactive.
    if (c.kind() != Collider::Kind::Mesh && (s.x < tiny || s.y < tiny || s.z < tiny)) return false;
    switch (c.kind()) {
        case Collider::Kind::Box: {
            Vec3 half = glm::abs(static_cast<const BoxCollider&>(c).size()) * s * 0.5f;
            auto box = std::make_unique<btBoxShape>(bt(half));
            // Keep the margin inside small boxes (thin walls, limbs).
            float m = std::min(0.04f, std::min(half.x, std::min(half.y, half.z)) * 0.5f);
            // For half extents (1, 0.02, 1) the margin is min(0.04, 0.02 * 0.5) = 0.01. With a
            // fixed 0.04 the margin would be thicker than the box itself.
            box->setMargin(m);
            // Bullet stores a box's implicit dimensions without the margin. Taking the margin off
            // here keeps the outer size at exactly the half extents wanted.
            box->setImplicitShapeDimensions(bt(half) - btVector3(m, m, m));
            p.shape = std::move(box);
            break;
        }
        case Collider::Kind::Sphere: {
            // A sphere cannot be stretched, so the largest axis wins: radius 0.5 with scale (1, 3,
            // 2) gives 1.5.
            float r = static_cast<const SphereCollider&>(c).radius() * std::max(s.x, std::max(s.y, s.z));
            p.shape = std::make_unique<btSphereShape>(r);
            break;
        }
        case Collider::Kind::Capsule: {
            auto& cc = static_cast<const CapsuleCollider&>(c);
            int ax = cc.direction();
            Vec3 other = s;
            // Blanking the capsule's own axis keeps its length scale out of the radius, which
            // follows the larger of the two cross axes.
            other[ax] = 0.0f;
            float r = cc.radius() * std::max(other.x, std::max(other.y, other.z));
            // Bullet wants the length of the cylinder between the caps, while height() spans the
            // caps too. Height 2 with radius 0.5 leaves 1; height 0.8 with the same radius would
            // give -0.2, so it is held at 0 and the capsule becomes a sphere.
            float cyl = std::max(0.0f, cc.height() * s[ax] - 2.0f * r);
            if (ax == CapsuleCollider::X)
                p.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
            else if (ax == CapsuleCollider::Z)
                p.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
            else
                p.shape = std::make_unique<btCapsuleShape>(r, cyl);
            break;
        }
        case Collider::Kind::Mesh: {
            auto& mc = static_cast<const MeshCollider&>(c);
            // The determinant is the product of the three scale factors, so this tests the volume
            // and not each axis. A scale of 1e-5 on every axis gives 1e-15 and is refused here,
            // though a primitive would pass its own test.
            if (glm::abs(glm::determinant(glm::mat3(glm::scale(Mat4(1.0f), scale)))) < 1e-12f) return false;
            p.mesh_vertices.clear();
            for (const Vec3& v : mc.vertices()) {
                // The signed scale is used, not its absolute value, so a negative scale mirrors
                // the triangles as it does the visible object.
                Vec3 w = v * scale;
                p.mesh_vertices.insert(p.mesh_vertices.end(), {w.x, w.y, w.z});
            }
            p.mesh_indices = mc.indices();
            // Bullet copies neither array: this struct keeps raw pointers into the part's two
            // vectors. Moving a Part keeps those buffers, so the parts list may grow, but the
            // vectors must not be resized or refilled while the shape lives.
            btIndexedMesh im;
            im.m_numTriangles = static_cast<int>(p.mesh_indices.size() / 3);
            im.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(p.mesh_indices.data());
            im.m_triangleIndexStride = 3 * sizeof(int);
            im.m_numVertices = static_cast<int>(mc.vertices().size());
            im.m_vertexBase = reinterpret_cast<const unsigned char*>(p.mesh_vertices.data());
            im.m_vertexStride = 3 * sizeof(btScalar);
            p.mesh = std::make_unique<btTriangleIndexVertexArray>();
            p.mesh->addIndexedMesh(im, PHY_INTEGER);
            // The shape builds its bounding tree in the constructor, so the vertex and index data
            // must be complete by now. The second argument asks for compressed tree bounds.
            p.shape = std::make_unique<btBvhTriangleMeshShape>(p.mesh.get(), true);
            break;
        }
    }
    return true;
}

// With drag 1 and a 0.02 s step, per_step is 1 / 1.02 = 0.9804 and its 50th power is 0.3715, so d
// is 0.6285. Bullet then applies 0.3715^0.02 = 0.9804 in a step, the same loss. Zero or negative
// drag means no damping.
void apply_damping(btRigidBody* body, const Rigidbody& rb) {
    // Bullet damps by (1 - d)^dt; choose d so one 0.02 s step matches 1 / (1 + drag * dt).
    auto convert = [](float drag) {
        if (drag <= 0.0f) return 0.0f;
        float dt = Clock::kFixedDeltaTime;
        float per_step = 1.0f / (1.0f + drag * dt);
        return std::clamp(1.0f - std::pow(per_step, 1.0f / dt), 0.0f, 1.0f);
    };
    body->setDamping(convert(rb.drag()), convert(rb.angular_drag()));
}

namespace {

// Decides whether two objects whose bounds meet become a pair at all. Bullet caches the pairs it
// accepts and does not ask again while the bounds keep overlapping, so a change of layer or mask
// takes effect only once the object is removed and added again.
class LayerFilter : public btOverlapFilterCallback {
public:
    explicit LayerFilter(PhysicsSystem::Impl& impl) : impl_(impl) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = actor_of(static_cast<const btCollisionObject*>(p0->m_clientObject));
        auto* b = actor_of(static_cast<const btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) {
            // A ragdoll's bodies meet solid static colliders of layers theirs collides with.
            const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
            const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
            const bool r0 = !a && o0->getUserIndex() == kRagdollBodyTag, r1 = !b && o1->getUserIndex() == kRagdollBodyTag;
            if (r0 || r1) {
                // If the other side has no actor either, as with two ragdoll bodies or a ragdoll
                // and a query object, other is null and the pair is refused. Ragdolls therefore
                // meet neither each other nor triggers, bodies and controllers.
                const Actor* other = r0 ? b : a;
                // Masking with 31 keeps the shift below within the 32 bits of the mask.
                const int layer = (r0 ? o0 : o1)->getUserIndex2() & 31;
                return other && !other->dead && other->type == Actor::Type::Static &&
                       (impl_.collide_mask[layer] & (1u << (other->owner->layer() & 31))) != 0;
            }
            // Query objects (sweeps of the controller, overlap spheres) use Bullet's groups.
            return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
                   (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
        }
        return impl_.pair_allowed(*a, *b);
    }

private:
    PhysicsSystem::Impl& impl_;
};

// Counts the ancestors, so a root object gives 0. compact sorts by this to have parents ahead of
// their children.
int depth_of(const GameObject* g) {
    int d = 0;
    for (const Transform* t = g->transform()->parent(); t; t = t->parent()) ++d;
    return d;
}

// A disabled or inactive body counts as none, which lets its colliders stand in the world as
// static ones.
Rigidbody* live_body_of(Collider* c) {
    Rigidbody* rb = c->attached_rigidbody();
    return rb && rb->is_active_and_enabled() ? rb : nullptr;
}

}  // namespace
}  // namespace detail

using namespace detail;

namespace {
// Bullet marks kinematic bodies static too.
bool fixed_in_place(const btCollisionObject* o) { return o->isStaticObject() && !o->isKinematicObject(); }

// Bullet refreshes the bounds of every object each step, a level's walls and crates
// included. Statics keep theirs: sync_poses refreshes a static's bounds when gameplay
// moves it, and adding one to the world computes them.
class StepWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    // Set by new_bullet_world after construction, so it is null until then and has to be tested
    // before use.
    PhysicsSystem::Impl* impl = nullptr;
    // Poses as the narrowphase sees them: before the step integrates.
    void performDiscreteCollisionDetection() override {
        // Bullet's pass refreshes the bounds and the broadphase, which test_part_overlaps then
        // searches. Run the other way round, the overlaps would be looked up in the bounds of the
        // previous step.
        btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
        if (impl) impl->test_part_overlaps();
    }
    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            // Whoever moves a static object has to refresh its bounds themselves, or rays and
            // contacts go on finding it at its old place.
            if (fixed_in_place(o)) continue;
            if (m_forceUpdateAllAabbs || o->isActive()) updateSingleAabb(o);
        }
    }
};
}  // namespace

PhysicsSystem::Impl::Impl(World& w) : world(&w) {
    new_bullet_world(btVector3(0, -9.81f, 0));
    // All bits set means that every layer meets every other until ignore_layer_collision clears a
    // pair.
    collide_mask.fill(0xFFFFFFFFu);
    query_sphere = std::make_unique<btSphereShape>(1.0f);
    // It is given no user pointer. OverlapCollector tells the query sphere from real objects by
    // exactly that, so do not attach an actor to it.
    query_object = std::make_unique<btCollisionObject>();
    query_object->setCollisionShape(query_sphere.get());
    previous_contacts.reserve(64);
    current_contacts.reserve(64);
    events.reserve(64);
}

// Tears down in reverse order of building, since the world uses the solver, broadphase and
// dispatcher, and the dispatcher uses the configuration. Objects still in the old world would be
// left behind, so the caller first makes sure that no actors remain.
void PhysicsSystem::Impl::new_bullet_world(const btVector3& gravity) {
    dynamics.reset();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    config.reset();
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    auto step_world = std::make_unique<StepWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    step_world->impl = this;
    dynamics = std::move(step_world);
    dynamics->setGravity(gravity);
    // The filter depends on this Impl alone and outlives a change of world, but each new pair
    // cache has to be told about it again.
    if (!filter) filter = std::make_unique<LayerFilter>(*this);
    dynamics->getPairCache()->setOverlapFilterCallback(filter.get());
}

// The objects must leave while the world exists. Members die in reverse order, so the actors would
// go before the world, whose destructor still walks its list of objects.
PhysicsSystem::Impl::~Impl() {
    for (auto& a : actors)
        if (a && a->in_world) remove_from_world(*a);
    actors.clear();
}

// Pairs that overlap_only claims are kept out of Bullet's pair cache and tested in
// test_part_overlaps, which asks pair_wanted itself. Both paths thus follow the same layer and
// ownership rules.
bool PhysicsSystem::Impl::pair_allowed(const Actor& a, const Actor& b) const {
    return pair_wanted(a, b) && !overlap_only(a, b);
}

// A convex trigger against a body made of convex parts.
bool PhysicsSystem::Impl::overlap_only(const Actor& a, const Actor& b) {
    // The arguments may come in either order, so the trigger is picked out first. With two
    // triggers the other one is not a Body and the answer is false.
    const Actor& t = a.is_trigger() ? a : b;
    const Actor& o = a.is_trigger() ? b : a;
    // A body with a single shape has no compound and stays with Bullet's own narrowphase. The
    // answer changes only through rebuild, which adds the object to the world again and so has its
    // pairs decided anew.
    if (!t.is_trigger() || o.type != Actor::Type::Body || !o.compound || !t.object) return false;
    if (!t.object->getCollisionShape()->isConvex()) return false;
    for (int i = 0; i < o.compound->getNumChildShapes(); ++i)
        if (!o.compound->getChildShape(i)->isConvex()) return false;
    return true;
}

namespace {
// Collects whatever points a detector reports and keeps the smallest signed distance. found stays
// false when nothing was reported, which shape_distance treats as a case of its own.
struct ClosestDistance : btDiscreteCollisionDetectorInterface::Result {
    bool found = false;
    btScalar distance = BT_LARGE_FLOAT;
    void setShapeIdentifiersA(int, int) override {}
    void setShapeIdentifiersB(int, int) override {}
    void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
        found = true;
        distance = std::min(distance, depth);
    }
};

// The distance Bullet's own pair test would find, < 0 for an overlap (its depth is not
// needed). Boxes against boxes and spheres have sharp corners there, not GJK's rounded ones.
btScalar sphere_box_distance(const btSphereShape* sphere, const btTransform& st, const btBoxShape* box,
                             const btTransform& bt_) {
    const btVector3 half = box->getHalfExtentsWithMargin();
    const btVector3 c = bt_.invXform(st.getOrigin());
    btVector3 q = c;
    q.setMax(-half);
    q.setMin(half);
    // The sphere's centre is outside: q is the nearest point of the box. With half extents of 1
    // and radius 0.5, a centre at (2, 0, 0) gives q = (1, 0, 0) and a gap of 1 - 0.5 = 0.5.
    if (q != c) return (c - q).length() - sphere->getRadius();
    // The centre is inside: the nearest face sets the depth. For the same box and a centre at
    // (0.8, 0, 0) the nearest face is 0.2 away, giving -0.2 - 0.5 = -0.7.
    const btVector3 inside = half - c.absolute();
    return -std::min(inside.x(), std::min(inside.y(), inside.z())) - sphere->getRadius();
}

btScalar shape_distance(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb) {
    const int sa = a->getShapeType(), sb = b->getShapeType();
    ClosestDistance r;
    btDiscreteCollisionDetectorInterface::ClosestPointInput in;
    in.m_transformA = ta;
    in.m_transformB = tb;
    // No cut-off here: the caller compares the result with its own threshold.
    in.m_maximumDistanceSquared = BT_LARGE_FLOAT;
    if (sa == BOX_SHAPE_PROXYTYPE && sb == SPHERE_SHAPE_PROXYTYPE)
        return sphere_box_distance(static_cast<const btSphereShape*>(b), tb, static_cast<const btBoxShape*>(a), ta);
    if (sb == BOX_SHAPE_PROXYTYPE && sa == SPHERE_SHAPE_PROXYTYPE)
        return sphere_box_distance(static_cast<const btSphereShape*>(a), ta, static_cast<const btBoxShape*>(b), tb);
    // The box detector may report several points, of which r keeps the deepest. If it reports
    // none, the general GJK test below measures the gap instead.
    if (sa == BOX_SHAPE_PROXYTYPE && sb == BOX_SHAPE_PROXYTYPE) {
        btBoxBoxDetector boxes(static_cast<const btBoxShape*>(a), static_cast<const btBoxShape*>(b));
        boxes.getClosestPoints(in, r, nullptr);
        if (r.found) return r.distance;
        r = ClosestDistance();
    }
    btVoronoiSimplexSolver simplex;
    // The null argument is the penetration solver left out. The -1 returned for a deep overlap is
    // a mark and no depth, which works because the distance is later only compared with
    // thresholds.
    btGjkPairDetector gjk(a, b, &simplex, nullptr);
    gjk.getClosestPoints(in, r, nullptr);
    // Without a depth solver a deep overlap gives no answer: it is an overlap.
    return r.found ? r.distance : btScalar(-1);
}

// Primitives hold their own origin: inside the trigger, the part overlaps it.
bool centred(const btCollisionShape* s) {
    const int t = s->getShapeType();
    return t == BOX_SHAPE_PROXYTYPE || t == SPHERE_SHAPE_PROXYTYPE || t == CAPSULE_SHAPE_PROXYTYPE ||
           t == CYLINDER_SHAPE_PROXYTYPE;
}

// Gathers the actors whose broadphase bounds meet the given box. Returning true keeps the search
// going; the trigger itself turns up too, so the caller skips it.
struct OverlapCandidates : btBroadphaseAabbCallback {
    std::vector<Actor*>* out = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
        if (Actor* a = actor_of(static_cast<const btCollisionObject*>(proxy->m_clientObject))) out->push_back(a);
        return true;
    }
};
}  // namespace

// Fills part_overlaps for gather_contacts, going from cheap to costly: broadphase bounds pick the
// bodies, tight bounds pick the parts, a centre check settles most boxes, and shape_distance
// decides the rest. The records hold raw actor pointers, which last until then because actors are
// freed in compact and not during the step.
void PhysicsSystem::Impl::test_part_overlaps() {
    part_overlaps.clear();
    // Kept between calls so that a step with many triggers does not allocate for each one.
    static thread_local std::vector<Actor*> candidates;
    for (auto& ap : actors) {
        Actor& t = *ap;
        // A trigger scaled to nothing has no object, and one outside the world has no broadphase
        // handle to read bounds from.
        if (!t.is_trigger() || t.dead || !t.in_world || !t.object || !t.object->getBroadphaseHandle()) continue;
        const btCollisionObject* to = t.object.get();
        const auto* ts = static_cast<const btConvexShape*>(to->getCollisionShape());
        if (!ts->isConvex()) continue;
        candidates.clear();
        OverlapCandidates cb;
        cb.out = &candidates;
        const btBroadphaseProxy* h = to->getBroadphaseHandle();
        broadphase->aabbTest(h->m_aabbMin, h->m_aabbMax, cb);
        btVector3 tmin, tmax;
        // These are the shape's own bounds, without the contact margin that the broadphase bounds
        // carry, so fewer parts pass the check below.
        ts->getAabb(to->getWorldTransform(), tmin, tmax);
        // A primitive part whose centre lies inside a box trigger overlaps it: no
        // distance test needed (a crowd pressed round the player fills its side boxes).
        const bool box_trigger = ts->getShapeType() == BOX_SHAPE_PROXYTYPE;
        const btTransform to_trigger = to->getWorldTransform().inverse();
        const btVector3 half = box_trigger ? static_cast<const btBoxShape*>(ts)->getHalfExtentsWithMargin() : btVector3(0, 0, 0);
        for (Actor* b : candidates) {
            if (b == &t || !b->object || !overlap_only(t, *b) || !pair_wanted(t, *b)) continue;
            const btCollisionObject* bo = b->object.get();
            // Bullet's broadphase pair needs the same: its bounds against ours, one of us awake.
            const btBroadphaseProxy* bh = bo->getBroadphaseHandle();
            if (!bh || !TestAabbAgainstAabb2(h->m_aabbMin, h->m_aabbMax, bh->m_aabbMin, bh->m_aabbMax)) continue;
            // Bullet leaves the pair of two sleepers as it was: so do we.
            const bool asleep = !to->isActive() && !bo->isActive();
            // The threshold grows with a shape's size. Taking the smaller one keeps a small part
            // from being held as touching over a gap that only suits a large trigger.
            const btScalar threshold =
                std::min(bo->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold),
                         ts->getContactBreakingThreshold(gContactBreakingThreshold));
            for (int i = 0; i < b->compound->getNumChildShapes(); ++i) {
                const auto* cs = static_cast<const btConvexShape*>(b->compound->getChildShape(i));
                const btTransform cw = bo->getWorldTransform() * b->compound->getChildTransform(i);
                btVector3 cmin, cmax;
                cs->getAabb(cw, cmin, cmax);
                if (!TestAabbAgainstAabb2(tmin, tmax, cmin, cmax)) continue;
                if (asleep) {
                    // The distance is recorded as the threshold itself. With a threshold of 0.02,
                    // which is above the 0.005 needed for a new touch, gather_contacts keeps the
                    // pair if it touched last step and starts no new one.
                    part_overlaps.push_back({&t, b, i, static_cast<float>(threshold), static_cast<float>(threshold)});
                    continue;
                }
                if (box_trigger && centred(cs)) {
                    // In the trigger's space the box is aligned with the axes, and the absolute
                    // value folds all eight corners into one, so three comparisons are enough.
                    const btVector3 c = to_trigger(cw.getOrigin()).absolute();
                    if (c.x() < half.x() && c.y() < half.y() && c.z() < half.z()) {
                        part_overlaps.push_back({&t, b, i, btScalar(-1), static_cast<float>(threshold)});
                        continue;
                    }
                    // Nor a test when the sphere round the part's bounds stays clear of the box.
                    const btVector3 out = (c - half).absolute() * btScalar(0.5) + (c - half) * btScalar(0.5);
                    // out is c - half with its negative components set to zero: 0.3 gives 0.15 +
                    // 0.15 = 0.3, and -0.2 gives 0.1 - 0.1 = 0. Its length is how far the part's
                    // centre lies from the box, compared with half the diagonal of the part's
                    // bounds plus the threshold.
                    if (out.length() > (cmax - cmin).length() * btScalar(0.5) + threshold) continue;
                }
                // Gaps up to the threshold are recorded as well as real overlaps; gather_contacts
                // decides whether such a near miss counts, depending on the previous step.
                const btScalar d = shape_distance(ts, to->getWorldTransform(), cs, cw);
                if (d > threshold) continue;
                part_overlaps.push_back({&t, b, i, static_cast<float>(d), static_cast<float>(threshold)});
            }
        }
    }
}

// The rules of who may meet whom, shared by the broadphase filter and the part overlap test. It
// must not depend on the order of its arguments, since either object can come first.
bool PhysicsSystem::Impl::pair_wanted(const Actor& a, const Actor& b) const {
    if (a.dead || b.dead) return false;
    if (a.owner == b.owner && a.rb == b.rb && a.rb) return false;
    int la = a.owner->layer() & 31, lb = b.owner->layer() & 31;
    // Only one row is read. That is enough because ignore_layer_collision changes both rows
    // together.
    if (!(collide_mask[la] & (1u << lb))) return false;
    // A dynamic body meets everything its layer allows except what belongs to itself. With no
    // dynamic body a trigger is needed: a kinematic platform against a wall gives false, the same
    // platform in a static trigger gives true.
    if (a.is_dynamic() || b.is_dynamic()) {
        // A body's own triggers do not report the body.
        return !(a.rb && a.rb == b.rb);
    }
    // Triggers report anything that moves; two static things never meet.
    return (a.is_trigger() || b.is_trigger()) && (a.moving || b.moving);
}

// The common filter of rays, sweeps and overlap queries. Objects without an actor, such as ragdoll
// bodies, are not reported by them.
bool PhysicsSystem::Impl::ray_accepts(const btCollisionObject* o, std::uint32_t mask, bool triggers) const {
    Actor* a = actor_of(o);
    if (!a || a->dead) return false;
    if (a->is_trigger() && !triggers) return false;
    return (mask & (1u << (a->owner->layer() & 31))) != 0;
}

void PhysicsSystem::Impl::add_to_world(Actor& a) {
    if (a.in_world || !a.object) return;
    // sync_poses compares this with the owner's current layer to notice a change, so it must be
    // the layer the pairs were filtered with.
    a.layer_in_world = a.owner->layer();
    // The groups let everything through on purpose: LayerFilter does the real choosing between two
    // actors, and the groups matter just for objects that have none.
    if (auto* b = a.body())
        dynamics->addRigidBody(b, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    else
        dynamics->addCollisionObject(a.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    // Bounds as a step makes them (with the contact margin), which statics keep from now on.
    if (fixed_in_place(a.object.get())) dynamics->updateSingleAabb(a.object.get());
    a.in_world = true;
}

// Removing an object also makes Bullet drop its cached pairs and contacts. The layer and mask
// changes depend on this, as adding it again has the pairs filtered afresh.
void PhysicsSystem::Impl::remove_from_world(Actor& a) {
    if (!a.in_world) return;
    if (auto* b = a.body())
        dynamics->removeRigidBody(b);
    else
        dynamics->removeCollisionObject(a.object.get());
    a.in_world = false;
}

// Returns the body's actor, making an empty one if needed. It builds nothing in Bullet: the dirty
// flag leaves that to the end of resolve, once the colliders have been added as parts.
Actor* PhysicsSystem::Impl::actor_for_body(Rigidbody* rb) {
    if (rb->actor_) return rb->actor_;
    auto a = std::make_unique<Actor>();
    a->type = Actor::Type::Body;
    a->owner = rb->game_object();
    a->rb = rb;
    a->moving = true;
    a->order = rb->instance_id();
    a->depth = depth_of(a->owner);
    a->dirty = true;
    rb->actor_ = a.get();
    // Moving the unique_ptr leaves the Actor where it is, so the pointer just stored in the body
    // stays good.
    actors.push_back(std::move(a));
    structure_dirty = true;
    return rb->actor_;
}

// Takes one collider out of the simulation. On a body it is one part among several and the body is
// rebuilt without it; in the other cases the actor exists for this collider alone and goes with
// it.
void PhysicsSystem::Impl::detach(Collider* c) {
    Actor* a = c->actor_;
    if (!a) return;
    c->actor_ = nullptr;
    c->part_ = -1;
    purge_contacts(c);
    if (a->type == Actor::Type::Body) {
        auto it = std::find_if(a->parts.begin(), a->parts.end(), [&](const Part& p) { return p.collider == c; });
        if (it != a->parts.end()) a->parts.erase(it);
        // Erasing shifts the later parts down: without part 1, the old part 2 becomes part 1, and
        // its collider has to know.
        for (std::size_t i = 0; i < a->parts.size(); ++i) a->parts[i].collider->part_ = static_cast<int>(i);
        // The compound still points at the erased shape: rebuild now.
        rebuild(*a);
    } else {
        destroy_actor(a);
    }
}

void PhysicsSystem::Impl::destroy_actor(Actor* a) {
    // Out of the world first, because Bullet would otherwise hold pointers to the objects and
    // shapes freed below.
    remove_from_world(*a);
    for (Part& p : a->parts) {
        // A collider may already belong to another actor, so its link is cleared only when it
        // still points here.
        if (p.collider && p.collider->actor_ == a) {
            p.collider->actor_ = nullptr;
            p.collider->part_ = -1;
        }
        purge_contacts(p.collider);
    }
    if (a->rb && a->rb->actor_ == a) a->rb->actor_ = nullptr;
    a->rb = nullptr;
    a->parts.clear();
    a->object.reset();
    a->compound.reset();
    // The actor is only marked, not freed, because callers may be walking the actor list. compact
    // erases it later, and until then every user of the list has to test dead.
    a->dead = true;
    structure_dirty = true;
}

// Gives a collider its place in the simulation: a part of the live body above it, or an actor of
// its own for triggers, controllers and static ones. It does nothing if the collider already has
// an actor, so resolve calls detach first.
void PhysicsSystem::Impl::attach(Collider* c) {
    if (c->actor_ || !c->is_active_and_enabled() || c->destroy_pending()) return;
    if (!c->has_valid_size()) {
        if (!c->warned_) {
            c->warned_ = true;
            log::warning(str("physics: collider on '", c->game_object()->name(),
                             "' has a zero or negative size; it is left out"));
        }
        return;
    }
    // A character controller moves by its own rules and does not join a rigidbody, even when one
    // sits above it.
    auto* controller = dynamic_cast<CharacterController*>(c);
    Rigidbody* rb = controller ? nullptr : live_body_of(c);
    if (rb && !c->is_trigger()) {
        // The mesh is still added as a part, and rebuild leaves it inactive while the body is
        // dynamic. Making the body kinematic and rebuilding it is then enough to bring the mesh
        // in.
        if (c->kind() == Collider::Kind::Mesh && !rb->is_kinematic() && !c->warned_) {
            c->warned_ = true;
            log::warning(str("physics: mesh collider on '", c->game_object()->name(),
                             "' cannot move with a dynamic body; it stays out while the body is dynamic"));
        }
        Actor* a = actor_for_body(rb);
        Part p;
        p.collider = c;
        a->parts.push_back(std::move(p));
        c->actor_ = a;
        c->part_ = static_cast<int>(a->parts.size() - 1);
        // Marked instead of built at once, so a body that gains ten colliders in one resolve is
        // not rebuilt for each of them as they are added.
        a->dirty = true;
        structure_dirty = true;
        return;
    }
    auto a = std::make_unique<Actor>();
    a->type = controller ? Actor::Type::Controller : c->is_trigger() ? Actor::Type::Trigger : Actor::Type::Static;
    a->owner = c->game_object();
    a->rb = rb;
    // A trigger on a body is carried along by it, so it counts as moving even though the trigger
    // itself is not simulated.
    a->moving = controller || rb;
    a->order = c->instance_id();
    a->depth = depth_of(a->owner);
    Part p;
    p.collider = c;
    a->parts.push_back(std::move(p));
    c->actor_ = a.get();
    c->part_ = 0;
    // Built right away, unlike a body's part. The list is not marked for sorting, since write_back
    // writes poses for dynamic bodies alone and this actor's place among them does not matter.
    rebuild(*a);
    actors.push_back(std::move(a));
}

// Throws away the actor's Bullet object and makes a new one from its parts, with scale, mass and
// constraints read afresh. It is the one way to change shapes, and it leaves the actor in the
// world unless a non-body has no usable shape.
void PhysicsSystem::Impl::rebuild(Actor& a) {
    a.dirty = false;
    btVector3 lin(0, 0, 0), ang(0, 0, 0);
    bool had_body = false;
    // Velocities live only in the Bullet body, so they are saved before it is freed and given to
    // the new one; otherwise a falling object would stop in mid-air each time a collider changed.
    if (auto* b = a.body()) {
        lin = b->getLinearVelocity();
        ang = b->getAngularVelocity();
        had_body = true;
    }
    remove_from_world(a);
    a.object.reset();
    a.compound.reset();

    Transform* ot = a.owner->transform();
    // The pose has no scale in it: Bullet transforms are rigid, so scale goes into the shapes.
    btTransform actor_pose(bt(ot->rotation()), bt(ot->position()));
    a.version = ot->version();
    a.scale = ot->lossy_scale();

    int active = 0;
    for (Part& p : a.parts) {
        Vec3 pos, scale;
        Quat rot;
        collider_pose(*p.collider, pos, rot, scale);
        p.scale = scale;
        p.version = part_version(p, a.version);
        // Bullet's triangle mesh shape is meant for objects that are not simulated dynamically, so
        // a mesh part stays out of a dynamic body.
        bool mesh_on_dynamic = a.is_dynamic() && p.collider->kind() == Collider::Kind::Mesh;
        p.active = !mesh_on_dynamic && make_shape(p, scale);
        p.child = -1;
        btTransform world(bt(rot), bt(pos));
        // A body sits at its owner's transform and its parts are placed relative to that: a body
        // at (10, 0, 0) with a collider centre at (10, 1, 0) gets local (0, 1, 0). Any other actor
        // sits at its collider's centre, so its part needs no offset.
        if (a.type == Actor::Type::Body)
            p.local = actor_pose.inverse() * world;
        else {
            actor_pose = world;
            p.local.setIdentity();
        }
        if (p.active) ++active;
    }

    btCollisionShape* shape = nullptr;
    bool single = active == 1 && a.type != Actor::Type::Body;
    if (!single && active == 1) {
        // A body whose one shape sits at the body's origin needs no compound.
        for (Part& p : a.parts)
            if (p.active) {
                const btTransform& l = p.local;
                // The absolute value of w is used because q and -q are the same rotation. The
                // squared length 1e-12 allows an offset of up to 1e-6.
                single = l.getOrigin().length2() < 1e-12f && std::fabs(l.getRotation().w()) > 1.0f - 1e-6f;
            }
    }
    if (single) {
        for (Part& p : a.parts)
            if (p.active) shape = p.shape.get();
    } else if (active > 0) {
        // A few parts (a zombie's limbs, moved every frame) are cheaper looped over than
        // kept in a tree of their own.
        a.compound = std::make_unique<btCompoundShape>(active > 8, active);
        for (Part& p : a.parts)
            if (p.active) {
                // The count before adding is the index the new child will get. With the second of
                // three parts inactive, the children are 0, -1 and 1, which is what collider_of
                // searches by.
                p.child = a.compound->getNumChildShapes();
                a.compound->addChildShape(p.local, p.shape.get());
            }
        shape = a.compound.get();
    }

    if (a.type == Actor::Type::Body) {
        Rigidbody& rb = *a.rb;
        // A body without usable colliders still has to fall and keep its velocity, so it gets an
        // empty shape in place of none.
        if (!shape) {
            if (!a.empty) a.empty = std::make_unique<btEmptyShape>();
            shape = a.empty.get();
        }
        bool kinematic = rb.is_kinematic();
        // Bullet takes mass 0 to mean a body that forces do not move. Kinematic bodies need
        // exactly that, while a dynamic one is held at 1e-4 or more so that it cannot turn static
        // by accident.
        float mass = kinematic ? 0.0f : std::max(rb.mass(), 1e-4f);
        btVector3 inertia(0, 0, 0);
        // An empty shape cannot compute an inertia, so a tenth of the mass is used on each axis:
        // mass 10 gives 1. Left at zero, torques could not turn the body.
        if (!kinematic) {
            if (shape == a.empty.get())
                inertia = btVector3(1, 1, 1) * (0.1f * mass);
            else
                shape->calculateLocalInertia(mass, inertia);
        }
        // There is no motion state: sync_poses writes the world transform directly and write_back
        // reads it from there.
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = actor_pose;
        info.m_friction = 0.6f;
        auto body = std::make_unique<btRigidBody>(info);
        if (kinematic) {
            // Sleep is switched off because a kinematic body is moved by gameplay, and a sleeping
            // one could miss contacts after a move.
            body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            body->setActivationState(DISABLE_DEACTIVATION);
        } else {
            body->setLinearVelocity(had_body ? lin : btVector3(0, 0, 0));
            body->setAngularVelocity(had_body ? ang : btVector3(0, 0, 0));
            std::uint32_t c = rb.constraints();
            // A factor of 0 blocks movement along that axis and 1 leaves it free. The rotation
            // bits below work the same way on the angular factor.
            body->setLinearFactor(btVector3(c & FreezePositionX ? 0 : 1, c & FreezePositionY ? 0 : 1,
                                            c & FreezePositionZ ? 0 : 1));
            body->setAngularFactor(btVector3(c & FreezeRotationX ? 0 : 1, c & FreezeRotationY ? 0 : 1,
                                             c & FreezeRotationZ ? 0 : 1));
            // Has to be set before the body is added, because Bullet hands the world's gravity to
            // a new body at that moment unless this flag is present.
            if (!rb.use_gravity()) body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            apply_damping(body.get(), rb);
            body->setSleepingThresholds(0.05f, 0.1f);
        }
        a.object = std::move(body);
        a.object->setUserPointer(&a);
        // Starts equal to the pose, so a new kinematic body does not seem to have travelled here
        // during its first step.
        a.object->setInterpolationWorldTransform(actor_pose);
        add_to_world(a);
        if (!rb.use_gravity()) a.body()->setGravity(btVector3(0, 0, 0));
        return;
    }
    if (!shape) return;  // collapsed to nothing (zero scale): out until it grows back
    a.object = std::make_unique<btCollisionObject>();
    a.object->setCollisionShape(shape);
    a.object->setWorldTransform(actor_pose);
    a.object->setInterpolationWorldTransform(actor_pose);
    a.object->setUserPointer(&a);
    a.object->setFriction(0.6f);
    int flags = a.object->getCollisionFlags();
    // Contacts are still found and reported, but the solver does not push anything apart.
    if (a.type == Actor::Type::Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    // fixed_in_place tells the two kinds apart by the kinematic flag, so this choice also decides
    // whether each step refreshes the object's bounds or they are left to add_to_world and
    // sync_poses.
    if (a.moving) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        a.object->setActivationState(DISABLE_DEACTIVATION);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    }
    a.object->setCollisionFlags(flags);
    add_to_world(a);
}

// Turns queued changes into actors and Bullet objects. Bodies go first so that colliders find
// their new owner, then colliders are detached and attached, then each dirty actor is rebuilt,
// then pairs are filtered again, and dead actors are freed last. When nothing is pending it
// returns at once, which keeps it cheap enough for every query.
void PhysicsSystem::Impl::resolve() {
    if (dirty_bodies.empty() && dirty_colliders.empty() && !structure_dirty && !refilter_all) return;
    // Work on copies: attaching may mark more things dirty.
    for (std::size_t i = 0; i < dirty_bodies.size(); ++i) {
        Rigidbody* rb = dirty_bodies[i].get();
        if (!rb) continue;
        bool live = rb->is_active_and_enabled() && !rb->destroy_pending();
        if (live) {
            // Creates the actor even if the body has no colliders yet, and marks it dirty in any
            // case so that changed mass, drag or constraints are picked up.
            Actor* a = actor_for_body(rb);
            a->dirty = true;
        } else if (rb->actor_) {
            destroy_actor(rb->actor_);
        }
        // Colliders below the body change owner (or become static again).
        for (Collider* c : rb->game_object()->get_components_in_children<Collider>(false))
            dirty_colliders.emplace_back(c);
    }
    dirty_bodies.clear();
    // Walked by index because an append during the loop could move the vector's storage and break
    // an iterator.
    for (std::size_t i = 0; i < dirty_colliders.size(); ++i) {
        Collider* c = dirty_colliders[i].get();
        if (!c) continue;
        // attach ignores a collider that still has an actor, so it has to be detached first even
        // when it ends up in the same place.
        detach(c);
        attach(c);
    }
    dirty_colliders.clear();
    for (auto& a : actors)
        if (!a->dead && a->dirty) rebuild(*a);
    // Removing and adding each object makes Bullet ask LayerFilter again with the new masks.
    if (refilter_all) {
        refilter_all = false;
        for (auto& a : actors)
            if (a->in_world) {
                remove_from_world(*a);
                add_to_world(*a);
            }
    }
    if (structure_dirty) {
        structure_dirty = false;
        compact();
    }
}

void PhysicsSystem::Impl::compact() {
    // The one place in ordinary running where actors are freed: an Actor pointer kept from before
    // this call may be stale afterwards. The sort below is stable, so actors of equal depth keep
    // their order and runs stay repeatable.
    actors.erase(std::remove_if(actors.begin(), actors.end(), [](const std::unique_ptr<Actor>& a) { return a->dead; }),
                 actors.end());
    // Parents before children, so writing a parent's pose never undoes a child's.
    std::stable_sort(actors.begin(), actors.end(),
                     [](const std::unique_ptr<Actor>& x, const std::unique_ptr<Actor>& y) { return x->depth < y->depth; });
}

// Brings Bullet up to date with transforms that gameplay moved. Unmoved actors are skipped by
// version, changed scales lead to a rebuild, moved parts get a new place in the compound, and the
// rest just take a new pose. With update_aabbs false the coming step refreshes the bounds of
// everything that is not static.
void PhysicsSystem::Impl::sync_poses(bool update_aabbs) {
    for (auto& ap : actors) {
        Actor& a = *ap;
        if (a.dead) continue;
        // The layer is not announced through the dirty lists, so it is compared here on every
        // sync.
        if (a.in_world && a.owner->layer() != a.layer_in_world) {
            // Drop cached pairs so the new layer's filter applies.
            remove_from_world(a);
            add_to_world(a);
        }
        Transform* ot = a.owner->transform();
        const std::uint64_t v = ot->version();
        const bool moved = v != a.version;
        const bool body = a.type == Actor::Type::Body;
        // A body's parts count as moved only when they moved relative to the body: a walking
        // zombie carries its limbs along without touching its compound. Each part's version is
        // read once here: walking the parent chains again below adds up over a crowd.
        bool parts_moved = false;
        if (body)
            for (Part& p : a.parts) {
                p.seen = part_version(p, v);
                if (p.seen != p.version && p.collider->game_object() != a.owner) parts_moved = true;
            }
        if (!moved && !parts_moved) continue;
        // A change of scale (a limb shrunk to nothing, a grown prop) needs new shapes.
        bool rescale = false;
        if (body) {
            // A part's scale follows the owner's unless the part itself changed.
            const Vec3 owner_scale = moved ? ot->lossy_scale() : a.scale;
            // Moving a body alone cannot change a part's scale. The costly walk up the chain is
            // therefore left to parts whose own version changed, or to all of them when the
            // owner's scale did.
            const bool owner_rescaled = owner_scale != a.scale;
            for (Part& p : a.parts)
                if ((owner_rescaled || p.seen != p.version) &&
                    p.collider->transform()->lossy_scale() != p.scale) {
                    rescale = true;
                    break;
                }
            a.scale = owner_scale;
        } else {
            for (Part& p : a.parts)
                if (p.collider->transform()->lossy_scale() != p.scale) rescale = true;
        }
        // A collider that is not a body and has no object had collapsed to nothing. Each move
        // gives it another try, in case its scale has grown back.
        if (rescale || (!a.object && !body)) {
            rebuild(a);
            continue;
        }
        if (!a.object) continue;
        if (body && parts_moved && !a.compound) {
            // The one shape sat at the body's origin and now it does not: it needs a compound.
            bool active_moved = false;
            for (Part& p : a.parts)
                if (p.active && p.seen != p.version) active_moved = true;
            // With the shape used directly there is nowhere to store an offset, so the body is
            // built again; rebuild then sees the offset and chooses a compound.
            if (active_moved) {
                rebuild(a);
                continue;
            }
        }
        a.version = v;
        const Quat owner_rotation = ot->rotation();
        btTransform pose(bt(owner_rotation), bt(ot->position()));
        if (!body) {
            // Actors other than bodies have exactly one part, and their object is placed at that
            // collider's centre instead of the owner's origin.
            Vec3 pos, scale;
            Quat rot;
            collider_pose(*a.parts[0].collider, pos, rot, scale);
            pose = btTransform(bt(rot), bt(pos));
            a.object->setWorldTransform(pose);
            if (!a.moving) a.object->setInterpolationWorldTransform(pose);
            // The step leaves a static's bounds alone (StepWorld): a moved one needs them here.
            if (a.in_world && (update_aabbs || fixed_in_place(a.object.get()))) dynamics->updateSingleAabb(a.object.get());
            continue;
        }
        if (parts_moved && a.compound) {
            const btTransform inverse = pose.inverse();
            const Vec3 owner_scale = ot->lossy_scale();
            for (Part& p : a.parts) {
                if (p.child < 0) continue;
                const std::uint64_t pv = p.seen;
                // Parts that did not move against the body keep their child transform, so one
                // swinging arm costs one update.
                if (pv == p.version) continue;
                Vec3 pos, scale;
                Quat rot;
                // A direct child can reuse the owner's rotation and scale read above; a deeper one
                // needs the full walk up its chain.
                if (p.collider->transform()->parent() == ot)
                    child_collider_pose(*p.collider, owner_rotation, owner_scale, pos, rot, scale);
                else
                    collider_pose(*p.collider, pos, rot, scale);
                p.local = inverse * btTransform(bt(rot), bt(pos));
                p.version = pv;
                // The false puts off recomputing the compound's bounds, which is done once after
                // all children have moved.
                a.compound->updateChildTransform(p.child, p.local, false);
            }
            a.compound->recalculateLocalAabb();
        }
        btRigidBody* b = a.body();
        if (moved) {
            b->setWorldTransform(pose);
            // A kinematic body keeps its old interpolation pose on purpose. Bullet takes its
            // velocity from the gap between that and the new pose: 0.1 units in a 0.02 s step is 5
            // units per second, which is what lets it push and carry others. A dynamic body was
            // teleported and should gain no speed from it.
            if (!a.rb->is_kinematic()) {
                // Gameplay teleported a dynamic body.
                b->setInterpolationWorldTransform(pose);
                b->activate(true);
            }
        }
        if (a.in_world && update_aabbs) dynamics->updateSingleAabb(b);
        // Covers inactive parts too, which the loop above skips; with their old version they would
        // count as moved on each later sync.
        if (parts_moved)
            for (Part& p : a.parts) p.version = p.seen;
    }
}

// Copies simulated poses to the game objects. Sleeping bodies have not moved and are skipped,
// which also keeps their transforms from counting as changed.
void PhysicsSystem::Impl::write_back() {
    for (auto& ap : actors) {
        Actor& a = *ap;
        if (a.dead || !a.is_dynamic() || !a.object || !a.object->isActive()) continue;
        const btTransform& t = a.object->getWorldTransform();
        Transform* ot = a.owner->transform();
        // Relies on the order made by compact: setting a parent drags its children along, and a
        // child body written later puts itself back at its own simulated world pose.
        ot->set_position_and_rotation(from_bt(t.getOrigin()), from_bt(t.getRotation()));
    }
    // Writing a parent moves its children: read every version after all writes.
    for (auto& ap : actors) {
        Actor& a = *ap;
        if (a.dead) continue;
        // Storing the new versions marks these poses as known. Otherwise the next sync_poses would
        // take them for teleports and wake the bodies each time. Triggers and kinematic actors
        // below a body keep their old versions, so that sync does move them along.
        if (a.is_dynamic()) {
            a.version = a.owner->transform()->version();
            for (Part& p : a.parts) p.version = part_version(p, a.version);
        }
    }
}

// Compares pointers without reading the collider. The remaining records stay sorted, as the binary
// search in gather_contacts needs. A purged pair also gives no exit event, because exits are found
// from this list.
void PhysicsSystem::Impl::purge_contacts(const Collider* c) {
    auto gone = [c](const ContactRecord& r) { return r.a == c || r.b == c; };
    previous_contacts.erase(std::remove_if(previous_contacts.begin(), previous_contacts.end(), gone),
                            previous_contacts.end());
}

namespace {
// The one ordering of pairs: the sort, the binary search and the merge in gather_contacts all have
// to use it, or pairs would be missed.
bool pair_less(const ContactRecord& x, const ContactRecord& y) {
    return x.key_a != y.key_a ? x.key_a < y.key_a : x.key_b < y.key_b;
}
bool pair_same(const ContactRecord& x, const ContactRecord& y) { return x.key_a == y.key_a && x.key_b == y.key_b; }
}  // namespace

// Makes one record per touching pair of colliders from Bullet's manifolds and the part overlaps,
// then compares the sorted list with that of the step before to find enters and exits. A new touch
// needs a gap of at most 0.005 or an impulse, while an old one lasts as long as Bullet still
// reports the point, so a pair at the edge does not flicker.
void PhysicsSystem::Impl::gather_contacts() {
    current_contacts.clear();
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        int np = m->getNumContacts();
        if (np == 0) continue;
        Actor* a = actor_of(m->getBody0());
        Actor* b = actor_of(m->getBody1());
        if (!a || !b || a->dead || b->dead) continue;
        // Between two single shapes every point names the same pair: take the deepest.
        bool per_point = a->compound || b->compound;
        int first = 0, count = np;
        if (!per_point) {
            // Distances are negative for overlaps, so the smallest is the deepest: of 0.01 and
            // -0.02 the second wins.
            for (int j = 1; j < np; ++j)
                if (m->getContactPoint(j).getDistance() < m->getContactPoint(first).getDistance()) first = j;
            count = 1;
        }
        for (int j = first; j < first + count; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            Collider* ca = a->collider_of(pt.m_index0);
            Collider* cb = b->collider_of(pt.m_index1);
            if (!ca || !cb || ca == cb) continue;
            // The keys are filled before anything else because the search in the previous contacts
            // compares keys alone. Ordering them by id gives a pair the same key whichever body
            // Bullet lists first.
            ContactRecord r;
            bool swap = ca->instance_id() > cb->instance_id();
            r.key_a = swap ? cb->instance_id() : ca->instance_id();
            r.key_b = swap ? ca->instance_id() : cb->instance_id();
            // Touching now, or was touching and still within the contact margin. The solver
            // may already have pushed on a point a hair apart: that is a touch too.
            if (pt.getDistance() > 0.005f && pt.getAppliedImpulse() <= 0.0f &&
                !std::binary_search(previous_contacts.begin(), previous_contacts.end(), r, pair_less))
                continue;
            r.a = swap ? cb : ca;
            r.b = swap ? ca : cb;
            r.trigger = a->is_trigger() || b->is_trigger();
            r.point = from_bt(pt.getPositionWorldOnB());
            Vec3 nb = from_bt(pt.m_normalWorldOnB);  // on body1, pointing at body0
            // Bullet's normal points from body1 to body0. When the two are swapped, b is the
            // collider of body0, so the sign flips to keep the normal running from b towards a.
            r.normal_on_b = swap ? -nb : nb;
            current_contacts.push_back(r);
        }
    }
    // The overlap test yields no point or normal, so those stay zero in these records; trigger
    // handlers are passed neither.
    for (const PartOverlap& o : part_overlaps) {
        if (o.trigger->dead || o.body->dead) continue;
        Collider* ct = o.trigger->collider_of(0);
        Collider* cp = o.body->collider_of(o.child);
        if (!ct || !cp || ct == cp) continue;
        ContactRecord r;
        bool swap = ct->instance_id() > cp->instance_id();
        r.key_a = swap ? cp->instance_id() : ct->instance_id();
        r.key_b = swap ? ct->instance_id() : cp->instance_id();
        // The same two limits as for manifold points: a gap of 0.01 under a threshold of 0.02
        // keeps a pair that touched last step but does not start one.
        if (o.distance > 0.005f && !std::binary_search(previous_contacts.begin(), previous_contacts.end(), r, pair_less))
            continue;
        r.a = swap ? cp : ct;
        r.b = swap ? ct : cp;
        r.trigger = true;
        current_contacts.push_back(r);
    }
    // Several points or manifolds can name the same two colliders. Sorting puts them side by side
    // so that unique leaves one record per pair.
    std::sort(current_contacts.begin(), current_contacts.end(), pair_less);
    current_contacts.erase(std::unique(current_contacts.begin(), current_contacts.end(), pair_same),
                           current_contacts.end());

    // New pairs enter; vanished trigger pairs exit.
    events.clear();
    // Assigning the raw pointers to Ref handles lets deliver_events notice colliders that an
    // earlier handler destroyed.
    auto emit = [&](const ContactRecord& r, bool exit) {
        detail::ContactEvent e;
        e.a = r.a;
        e.b = r.b;
        e.trigger = r.trigger;
        e.exit = exit;
        e.point = r.point;
        e.normal_on_b = r.normal_on_b;
        events.push_back(std::move(e));
    };
    // Walks both sorted lists at once. With current (1,5), (2,3) and previous (1,5), (1,9), the
    // pair (1,5) is in both and gives nothing, (1,9) is gone and (2,3) is new.
    std::size_t i = 0, j = 0;
    while (i < current_contacts.size() || j < previous_contacts.size()) {
        if (j >= previous_contacts.size() ||
            (i < current_contacts.size() && pair_less(current_contacts[i], previous_contacts[j]))) {
            emit(current_contacts[i], false);
            ++i;
        } else if (i >= current_contacts.size() || pair_less(previous_contacts[j], current_contacts[i])) {
            // Solid contacts that end are dropped silently; exit is reported for triggers alone.
            if (previous_contacts[j].trigger) emit(previous_contacts[j], true);
            ++j;
        } else {
            ++i;
            ++j;
        }
    }
    // This step's list becomes the previous one, and both vectors keep their storage for the next
    // step.
    std::swap(previous_contacts, current_contacts);
}

// The velocity of the body's material at a point: linear plus angular cross the arm from the
// centre of mass. Turning at (0, 0, 2) with an arm of (1, 0, 0) adds (0, 2, 0). Statics, triggers
// and controllers count as standing still.
Vec3 PhysicsSystem::Impl::velocity_at(Collider* c, Vec3 point) {
    Actor* a = c->actor_ ? c->actor_ : nullptr;
    if (!a || !a->object) return Vec3(0.0f);
    // Velocities from before the step: after it the solver has already stopped the bodies.
    if (auto* b = a->body())
        return from_bt(a->pre_linear + a->pre_angular.cross(bt(point) - b->getCenterOfMassPosition()));
    return Vec3(0.0f);
}

namespace {

// Calls f for the behaviours on the collider's object and then for those on its body's object, if
// that is a different one. The second object's state is read after the first one's handlers ran,
// so one they switched off is passed over.
template <class F>
void each_receiver(Collider* c, F&& f) {
    GameObject* go = c->game_object();
    GameObject* body_go = nullptr;
    if (Rigidbody* rb = c->attached_rigidbody(); rb && rb->game_object() != go) body_go = rb->game_object();
    for (GameObject* g : {go, body_go}) {
        if (!g || !g->active_in_hierarchy()) continue;
        // The component list is indexed and its size read on each turn because a handler may add
        // or remove components while it runs.
        for (std::size_t k = 0; k < g->components().size(); ++k) {
            auto* b = dynamic_cast<Behaviour*>(g->components()[k].get());
            if (b && !b->destroy_pending()) f(*b);
        }
    }
}

}  // namespace

void PhysicsSystem::Impl::deliver_events() {
    // Handlers may create, disable or destroy colliders; `events` is ours alone.
    for (std::size_t e = 0; e < events.size(); ++e) {
        // A copy with its own handles; the lambdas below ask it before each call whether the other
        // collider still exists.
        detail::ContactEvent ev = events[e];
        Collider* a = ev.a.get();
        Collider* b = ev.b.get();
        if (!a || !b) continue;
        if (ev.trigger) {
            bool exit = ev.exit;
            // Triggers tell both sides; the collider passed is the other one.
            each_receiver(a, [&](Behaviour& r) {
                if (ev.b.get()) exit ? r.on_trigger_exit(*b) : r.on_trigger_enter(*b);
            });
            each_receiver(b, [&](Behaviour& r) {
                if (ev.a.get()) exit ? r.on_trigger_exit(*a) : r.on_trigger_enter(*a);
            });
            continue;
        }
        // Read once before any handler runs, so both sides are told the same impact even if the
        // first handler changes or removes a body.
        Vec3 va = velocity_at(a, ev.point), vb = velocity_at(b, ev.point);
        Collision ca;
        ca.collider = b;
        ca.rigidbody = b->attached_rigidbody();
        ca.game_object = b->game_object();
        ca.transform = b->transform();
        ca.point = ev.point;
        ca.normal = ev.normal_on_b;
        // Each side gets the speed as seen from itself: if a moves at (3, 0, 0) and b stands
        // still, a is told (3, 0, 0) and b is told (-3, 0, 0).
        ca.relative_velocity = va - vb;
        Collision cb;
        cb.collider = a;
        cb.rigidbody = a->attached_rigidbody();
        cb.game_object = a->game_object();
        cb.transform = a->transform();
        cb.point = ev.point;
        cb.normal = -ev.normal_on_b;
        cb.relative_velocity = vb - va;
        each_receiver(a, [&](Behaviour& r) {
            if (ev.b.get()) r.on_collision_enter(ca);
        });
        // The handlers of a may have destroyed either collider, and cb still holds raw pointers to
        // a, so both are checked before b is told.
        if (!ev.b.get() || !ev.a.get()) continue;
        each_receiver(b, [&](Behaviour& r) {
            if (ev.a.get()) r.on_collision_enter(cb);
        });
    }
    events.clear();
}


PhysicsSystem::PhysicsSystem(World& w) : impl_(std::make_unique<Impl>(w)) { w.subscribe(Phase::FixedStep, this); }

// Components can outlive this system, so their links are cleared before the actors are freed. Each
// link is compared first to leave alone one that points elsewhere.
PhysicsSystem::~PhysicsSystem() {
    for (auto& a : impl_->actors) {
        if (a->dead) continue;
        for (auto& p : a->parts)
            if (p.collider && p.collider->actor_ == a.get()) p.collider->actor_ = nullptr;
        if (a->rb && a->rb->actor_ == a.get()) a->rb->actor_ = nullptr;
    }
}

void PhysicsSystem::on_scenes_unloaded() {
    // Bullet's broadphase tree, pair cache and solver keep what the last scene left in them
    // (ids, node order, cached pairs); that steers the next scene's contacts. A mission must
    // run the same after others as on its own, so an empty world starts over.
    Impl& m = *impl_;
    // Drops dead actors first; they would otherwise make the list look occupied and stop the fresh
    // start.
    m.compact();
    // Changes queued for colliders and bodies that went with the scene are void.
    std::erase_if(m.dirty_colliders, [](const Ref<Collider>& c) { return !c; });
    std::erase_if(m.dirty_bodies, [](const Ref<Rigidbody>& b) { return !b; });
    // Anything that survived the unload still has objects in the old world, so the world is kept
    // as it is.
    if (!m.actors.empty() || !m.dirty_colliders.empty() || !m.dirty_bodies.empty()) return;
    m.previous_contacts.clear();
    m.current_contacts.clear();
    m.part_overlaps.clear();
    // getGravity returns a copy, so the value survives while the old world is torn down. The layer
    // masks are not touched and stay in force.
    m.new_bullet_world(m.dynamics->getGravity());
}

void PhysicsSystem::run(Phase phase) {
    if (phase == Phase::FixedStep) step(Clock::kFixedDeltaTime);
}

// One fixed step. The order matters: Bullet needs current actors and poses, contacts are read
// before handlers can change the world, and handlers run after write_back so that they see the new
// transforms.
void PhysicsSystem::step(float dt) {
    Impl& m = *impl_;
    m.resolve();
    // The step refreshes the bounds of everything but statics: no need to do those twice.
    m.sync_poses(!m.dynamics->getForceUpdateAllAabbs());
    // Counts as this frame's sync, so queries made by the handlers do not sync all poses again.
    m.synced_frame = m.world->clock().frame_count();
    // Taken before the step because the solver changes velocities on impact; velocity_at reads
    // these to report how hard two things met.
    for (auto& a : m.actors)
        if (auto* b = a->body()) {
            a->pre_linear = b->getLinearVelocity();
            a->pre_angular = b->getAngularVelocity();
        }
    // With 0 substeps allowed Bullet advances by exactly dt in one go, without its own time
    // accumulator or interpolation. The caller already runs at a fixed rate.
    m.dynamics->stepSimulation(dt, 0, dt);
    ++steps_;
    m.write_back();
    m.gather_contacts();
    m.deliver_events();
    // Handlers may have created or disabled colliders and bodies; resolving now puts those changes
    // into the world without waiting for the next step or query.
    m.resolve();
}

// For gameplay that moves something and wants to query it in the same frame: it syncs even if this
// frame has already been synced.
void PhysicsSystem::sync_transforms() {
    impl_->resolve();
    impl_->sync_poses(true);
    impl_->synced_frame = impl_->world->clock().frame_count();
}

// Queries pick up moved transforms once per frame; new colliders at once.
void prepare_query(PhysicsSystem& p) {
    PhysicsSystem::Impl& m = *p.impl_;
    m.resolve();
    std::uint64_t f = m.world->clock().frame_count();
    // An object moved after this frame's sync is therefore found at its old place until the next
    // frame, unless sync_transforms is called. Syncing on each ray would walk all actors every
    // time.
    if (m.synced_frame != f) {
        m.sync_poses(true);
        m.synced_frame = f;
        if (!m.world->in_frame()) ++p.syncs_between_frames_;
    }
}

Vec3 PhysicsSystem::gravity() const { return from_bt(impl_->dynamics->getGravity()); }
void PhysicsSystem::set_gravity(Vec3 g) {
    impl_->dynamics->setGravity(bt(g));
    // Bodies with gravity switched off are put back to zero explicitly, whatever the world now
    // uses.
    for (auto& a : impl_->actors)
        if (auto* b = a->body(); b && a->rb && !a->rb->use_gravity()) b->setGravity(btVector3(0, 0, 0));
}

void PhysicsSystem::ignore_layer_collision(int a, int b, bool ignore) {
    ENGINE_CHECK(a >= 0 && a < 32 && b >= 0 && b < 32, "layer out of range: " << a << ", " << b);
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
    auto& m = impl_->collide_mask;
    bool was = !(m[a] & (1u << b));
    // Without a real change there is no reason to take every object out of the world and put it
    // back.
    if (was == ignore) return;
    if (ignore) {
        // Both directions are changed together: for layers 3 and 5, bit 5 of row 3 and bit 3 of
        // row 5. pair_wanted reads just one of them.
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    } else {
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    }
    // Existing pairs are filtered again in the next resolve, so several calls in a row cost one
    // pass.
    impl_->refilter_all = true;
}

bool PhysicsSystem::get_ignore_layer_collision(int a, int b) const {
    // An unknown layer counts as not ignored. layers_collide wraps its arguments instead, so there
    // layer 35 is treated as layer 3.
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
    return !(impl_->collide_mask[a] & (1u << b));
}
bool PhysicsSystem::layers_collide(int a, int b) const { return !get_ignore_layer_collision(a & 31, b & 31); }

// Counts every collision object in the Bullet world, statics and triggers included, not just rigid
// bodies.
int PhysicsSystem::body_count() const {
    return impl_->dynamics->getNumCollisionObjects();
}
// After the swap in gather_contacts the previous list is the one from the latest step.
int PhysicsSystem::contact_pair_count() const { return static_cast<int>(impl_->previous_contacts.size()); }

// Only queued here: the change takes effect at the next step, query or sync. A collider queued
// twice is simply detached and attached twice.
void PhysicsSystem::mark_dirty(Collider* c) { impl_->dirty_colliders.emplace_back(c); }
void PhysicsSystem::mark_dirty(Rigidbody* rb) { impl_->dirty_bodies.emplace_back(rb); }
// Not queued like a change: the collider may be about to go, and parts and contact records hold
// raw pointers to it.
void PhysicsSystem::remove(Collider* c) { impl_->detach(c); }
void PhysicsSystem::remove(Rigidbody* rb) {
    Actor* a = rb->actor_;
    if (!a) return;
    std::vector<Collider*> orphans;
    // Copied first because destroy_actor empties the parts list.
    for (auto& p : a->parts) orphans.push_back(p.collider);
    impl_->destroy_actor(a);
    // The colliders stay in the world as static ones (or join a body further up).
    for (Collider* c : orphans)
        if (c->is_active_and_enabled()) impl_->dirty_colliders.emplace_back(c);
}

// ---------------------------------------------------------------- queries

namespace {

// Keeps the nearest accepted hit and remembers which child of a compound it struck, so that
// raycast can find the collider.
struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
    const PhysicsSystem::Impl* impl;
    std::uint32_t mask;
    bool triggers;
    int child = -1;
    ClosestRay(const btVector3& from, const btVector3& to, const PhysicsSystem::Impl* m, std::uint32_t mk, bool tr)
        : ClosestRayResultCallback(from, to), impl(m), mask(mk), triggers(tr) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return impl->ray_accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        // Bullet passes a compound's child index in the triangle field. It reports just hits that
        // are no farther than the best so far, so the last value stored belongs to the nearest
        // one.
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normal_in_world);
    }
};

struct AllRay : btCollisionWorld::RayResultCallback {
    const PhysicsSystem::Impl* impl;
    std::uint32_t mask;
    bool triggers;
    btVector3 from, to;
    std::vector<RaycastHit>* out;
    float length;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return impl->ray_accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        Actor* a = detail::actor_of(r.m_collisionObject);
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = a->collider_of(child);
        // Depending on the shape, Bullet gives the normal in local or world space; a local one is
        // turned by the object's rotation.
        btVector3 n = normal_in_world ? r.m_hitNormalLocal
                                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RaycastHit h;
        h.collider = c;
        h.rigidbody = a->rb;
        h.transform = c->transform();
        h.point = from_bt(from.lerp(to, r.m_hitFraction));
        h.normal = from_bt(n.normalized());
        // The fraction runs from 0 to 1 along the ray: 0.25 of a ray of length 10 is a distance of
        // 2.5.
        h.distance = r.m_hitFraction * length;
        out->push_back(h);
        return m_closestHitFraction;  // keep going: every hit
    }
};

// Refuses rays that cannot be normalised or have no length. A NaN distance fails the comparison
// with zero and is refused too.
bool ray_ok(Vec3 dir, float max_distance) {
    return math::sqr_length(dir) > 1e-12f && max_distance > 0.0f && std::isfinite(max_distance);
}

// Runs before ray_ok, so an infinite distance becomes 1e6 and is accepted. Bullet needs a finite
// end point.
float clamp_distance(float d) { return std::min(d, 1e6f); }

}  // namespace

// Finds the nearest collider along the ray. hit is written only when the result is true.
bool PhysicsSystem::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float max_distance,
                            std::uint32_t layer_mask, bool include_triggers) {
    max_distance = clamp_distance(max_distance);
    if (!ray_ok(direction, max_distance)) return false;
    Impl& m = *impl_;
    prepare_query(*this);
    Vec3 d = math::normalized(direction);
    btVector3 from = bt(origin), to = bt(origin + d * max_distance);
    ClosestRay cb(from, to, &m, layer_mask, include_triggers);
    m.dynamics->rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    Actor* a = detail::actor_of(cb.m_collisionObject);
    hit.collider = a->collider_of(cb.child);
    hit.rigidbody = a->rb;
    hit.transform = hit.collider ? hit.collider->transform() : nullptr;
    hit.point = from_bt(cb.m_hitPointWorld);
    hit.normal = from_bt(cb.m_hitNormalWorld.normalized());
    hit.distance = cb.m_closestHitFraction * max_distance;
    return true;
}

// Collects the hits along the ray, nearest first, and returns how many. The list is cleared even
// when the ray is refused; Bullet reports hits in no useful order, hence the sort.
int PhysicsSystem::raycast_all(Vec3 origin, Vec3 direction, std::vector<RaycastHit>& out, float max_distance,
                               std::uint32_t layer_mask, bool include_triggers) {
    out.clear();
    max_distance = clamp_distance(max_distance);
    if (!ray_ok(direction, max_distance)) return 0;
    Impl& m = *impl_;
    prepare_query(*this);
    Vec3 d = math::normalized(direction);
    AllRay cb;
    cb.impl = &m;
    cb.mask = layer_mask;
    cb.triggers = include_triggers;
    cb.from = bt(origin);
    cb.to = bt(origin + d * max_distance);
    cb.out = &out;
    cb.length = max_distance;
    m.dynamics->rayTest(cb.from, cb.to, cb);
    std::sort(out.begin(), out.end(), [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; });
    return static_cast<int>(out.size());
}

namespace {

// Gathers the colliders that the query sphere overlaps, or, when out is null, just notes that
// there is one.
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    const PhysicsSystem::Impl* impl;
    std::uint32_t mask;
    bool triggers;
    std::vector<Collider*>* out;  // null: stop at the first
    bool any = false;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // A yes-or-no query has its answer after the first overlap, so the remaining objects are
        // skipped before their costly tests.
        if (!out && any) return false;
        return impl->ray_accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& pt, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        // Bullet also reports points within its contact margin; a positive distance means a gap
        // and no overlap.
        if (pt.getDistance() > 0.0f) return 0;
        // The query sphere is object 0 or 1 depending on the algorithm's order.
        bool first_is_query = detail::actor_of(w0->getCollisionObject()) == nullptr;
        const btCollisionObjectWrapper* w = first_is_query ? w1 : w0;
        Actor* a = detail::actor_of(w->getCollisionObject());
        if (!a) return 0;
        // For a compound the wrapper of the child carries the child index.
        int child = first_is_query ? i1 : i0;
        if (a->compound) child = w->m_index;
        Collider* c = a->collider_of(child);
        if (!c) return 0;
        any = true;
        // One collider can yield several contact points, for instance from the triangles of a
        // mesh, but belongs in the list once.
        if (out && std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
        return 0;
    }
};

}  // namespace

int PhysicsSystem::overlap_sphere(Vec3 center, float radius, std::vector<Collider*>& out, std::uint32_t layer_mask,
                                  bool include_triggers) {
    out.clear();
    // Written this way round, the test refuses NaN as well as zero and negative radii.
    if (!(radius > 0.0f)) return 0;
    Impl& m = *impl_;
    prepare_query(*this);
    // The sphere and its object are shared by the queries, so two of them must not run at the same
    // time.
    m.query_sphere->setUnscaledRadius(radius);
    m.query_object->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
    OverlapCollector cb;
    cb.impl = &m;
    cb.mask = layer_mask;
    cb.triggers = include_triggers;
    cb.out = &out;
    m.dynamics->contactTest(m.query_object.get(), cb);
    // Sorting by id makes the result independent of the order in which the broadphase holds its
    // objects.
    std::sort(out.begin(), out.end(), [](Collider* x, Collider* y) { return x->instance_id() < y->instance_id(); });
    return static_cast<int>(out.size());
}

bool PhysicsSystem::check_sphere(Vec3 center, float radius, std::uint32_t layer_mask, bool include_triggers) {
    if (!(radius > 0.0f)) return false;
    Impl& m = *impl_;
    prepare_query(*this);
    m.query_sphere->setUnscaledRadius(radius);
    m.query_object->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
    OverlapCollector cb;
    cb.impl = &m;
    cb.mask = layer_mask;
    cb.triggers = include_triggers;
    // No list: the collector then stops at the first overlap and sets any.
    cb.out = nullptr;
    m.dynamics->contactTest(m.query_object.get(), cb);
    return cb.any;
}

namespace {
// The sweep's counterpart of ClosestRay, with the same rule that the last stored child belongs to
// the nearest hit.
struct ClosestSweep : btCollisionWorld::ClosestConvexResultCallback {
    const PhysicsSystem::Impl* impl;
    std::uint32_t mask;
    bool triggers;
    int child = -1;
    ClosestSweep(const btVector3& a, const btVector3& b) : ClosestConvexResultCallback(a, b) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return impl->ray_accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(r, normal_in_world);
    }
};
}  // namespace

// Moves a sphere along the ray and reports the first thing it touches. The distance is how far the
// centre travels: with radius 0.5 and a wall 5 away, a cast of length 10 stops at fraction 0.45,
// so 4.5, while the point lies on the wall.
bool PhysicsSystem::sphere_cast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float max_distance,
                                std::uint32_t layer_mask, bool include_triggers) {
    max_distance = clamp_distance(max_distance);
    if (!ray_ok(direction, max_distance) || !(radius > 0.0f)) return false;
    Impl& m = *impl_;
    prepare_query(*this);
    Vec3 d = math::normalized(direction);
    btVector3 from = bt(origin), to = bt(origin + d * max_distance);
    m.query_sphere->setUnscaledRadius(radius);
    ClosestSweep cb(from, to);
    cb.impl = &m;
    cb.mask = layer_mask;
    cb.triggers = include_triggers;
    m.dynamics->convexSweepTest(m.query_sphere.get(), btTransform(btQuaternion::getIdentity(), from),
                                btTransform(btQuaternion::getIdentity(), to), cb);
    if (!cb.hasHit()) return false;
    Actor* a = detail::actor_of(cb.m_hitCollisionObject);
    hit.collider = a->collider_of(cb.child);
    hit.rigidbody = a->rb;
    hit.transform = hit.collider ? hit.collider->transform() : nullptr;
    hit.point = from_bt(cb.m_hitPointWorld);
    hit.normal = from_bt(cb.m_hitNormalWorld.normalized());
    hit.distance = cb.m_closestHitFraction * max_distance;
    return true;
}

// ---------------------------------------------------------------- Physics

namespace Physics {
// The functions below forward to the current world's system, so they act on whichever world is
// current at the time of the call.
PhysicsSystem& system() { return World::current().system<PhysicsSystem>(); }
Vec3 gravity() { return system().gravity(); }
void set_gravity(Vec3 g) { system().set_gravity(g); }
void ignore_layer_collision(int a, int b, bool ignore) { system().ignore_layer_collision(a, b, ignore); }
bool get_ignore_layer_collision(int a, int b) { return system().get_ignore_layer_collision(a, b); }
void sync_transforms() { system().sync_transforms(); }
bool raycast(Vec3 o, Vec3 d, RaycastHit& hit, float max, std::uint32_t mask, bool trig) {
    return system().raycast(o, d, hit, max, mask, trig);
}
bool raycast(Vec3 o, Vec3 d, float max, std::uint32_t mask, bool trig) {
    RaycastHit h;
    return system().raycast(o, d, h, max, mask, trig);
}
// Returns a new vector on each call. The overload that fills a caller's vector avoids this in code
// that casts often.
std::vector<RaycastHit> raycast_all(Vec3 o, Vec3 d, float max, std::uint32_t mask, bool trig) {
    std::vector<RaycastHit> out;
    system().raycast_all(o, d, out, max, mask, trig);
    return out;
}
int raycast_all(Vec3 o, Vec3 d, std::vector<RaycastHit>& out, float max, std::uint32_t mask, bool trig) {
    return system().raycast_all(o, d, out, max, mask, trig);
}
std::vector<Collider*> overlap_sphere(Vec3 c, float r, std::uint32_t mask, bool trig) {
    std::vector<Collider*> out;
    system().overlap_sphere(c, r, out, mask, trig);
    return out;
}
int overlap_sphere(Vec3 c, float r, std::vector<Collider*>& out, std::uint32_t mask, bool trig) {
    return system().overlap_sphere(c, r, out, mask, trig);
}
bool check_sphere(Vec3 c, float r, std::uint32_t mask, bool trig) { return system().check_sphere(c, r, mask, trig); }
bool sphere_cast(Vec3 o, float r, Vec3 d, RaycastHit& hit, float max, std::uint32_t mask, bool trig) {
    return system().sphere_cast(o, r, d, hit, max, mask, trig);
}
}  // namespace Physics

}  // namespace engine
