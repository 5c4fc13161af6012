// Bullet and DetourCrowd on their own, fed with a copy of a mission scene's bodies and
// agents, so the autoplay benchmark can state our frame cost as a ratio of theirs.

#include "app/autoplay_bare.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/nav/nav_backend.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace app {

namespace {

using engine::Vec3;

// Copies a scene's physics bodies and crowd agents out of a live engine world, then replays them
// on plain Bullet and DetourCrowd to time a frame. BareSnapshot::capture fills a BareWorld:
// colliders become Bullet shapes and objects first, then agents on the nav mesh join a crowd.
// run_p50_us later steps both from the copied state and returns the median cost. The copy holds no
// pointer to a scene object, so it can run after the mission is unloaded; only the built nav mesh
// data is shared.
btVector3 bt(Vec3 v) { return btVector3(v.x, v.y, v.z); }

// Owns every Bullet and Detour object it creates. Bullet links shapes, motion states and bodies by
// raw pointer, so the vectors below keep them alive while world_ uses them.
class BareWorld final : public BareSnapshot {
public:
    BareWorld()
        : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
        world_.setGravity(btVector3(0, -9.81f, 0));
    }
    // objects_ is declared after world_ and so is destroyed first. Taking each object out here
    // keeps world_'s own destructor from walking pointers to freed objects.
    ~BareWorld() override {
        for (auto& o : objects_) world_.removeCollisionObject(o.get());
    }

    // Adds one collider as a static object or a moving body. Bullet shapes get no separate scale
    // here, so the transform's scale is worked into their dimensions.
    void add_collider(const engine::Collider& c) {
        const engine::Transform* t = c.transform();
        const Vec3 s = t->lossy_scale();
        btCollisionShape* shape = nullptr;
        Vec3 centre(0.0f);
        switch (c.kind()) {
            case engine::Collider::Kind::Box: {
                auto& b = static_cast<const engine::BoxCollider&>(c);
                // btBoxShape takes half extents: a size of 2 x 1 x 4 at scale 1 gives 1, 0.5, 2.
                shape = keep(std::make_unique<btBoxShape>(bt(b.size() * s * 0.5f)));
                centre = b.center();
                break;
            }
            case engine::Collider::Kind::Sphere: {
                auto& sp = static_cast<const engine::SphereCollider&>(c);
                // A sphere cannot stretch per axis, so the largest axis scale sets its radius.
                shape = keep(std::make_unique<btSphereShape>(sp.radius() * std::max({s.x, s.y, s.z})));
                centre = sp.center();
                break;
            }
            case engine::Collider::Kind::Capsule: {
                auto& cp = static_cast<const engine::CapsuleCollider&>(c);
                const float r = cp.radius() * std::max(s.x, s.z);
                // btCapsuleShape wants the distance between the cap centres, not the full height:
                // height 1.8 with radius 0.3 gives 1.2. A capsule shorter than its two caps is
                // clamped to 0 and becomes a sphere.
                const float h = std::max(cp.height() * s.y - 2.0f * r, 0.0f);
                shape = keep(std::make_unique<btCapsuleShape>(r, h));
                centre = cp.center();
                break;
            }
            case engine::Collider::Kind::Mesh: {
                std::vector<float> xyz;
                std::vector<int> idx;
                // These triangles are already in world space, so the object made from them keeps
                // the identity transform and this case returns before the pose is worked out.
                c.append_world_triangles(xyz, idx);
                if (idx.size() < 3) return;
                auto mesh = std::make_unique<btTriangleMesh>();
                for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
                    auto v = [&](int k) { return btVector3(xyz[3 * k], xyz[3 * k + 1], xyz[3 * k + 2]); };
                    mesh->addTriangle(v(idx[i]), v(idx[i + 1]), v(idx[i + 2]));
                }
                shape = keep(std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true));
                // The shape refers to the triangle mesh without owning it, so the mesh must be
                // kept too. Moving the unique_ptr leaves its address unchanged.
                meshes_.push_back(std::move(mesh));
                auto o = std::make_unique<btCollisionObject>();
                o->setCollisionShape(shape);
                world_.addCollisionObject(o.get());
                objects_.push_back(std::move(o));
                return;
            }
        }
        const engine::Quat q = t->rotation();
        // Bullet centres these shapes on the object's origin, so the body is placed at the
        // collider's centre in the world, not at the transform's position.
        const btTransform pose(btQuaternion(q.x, q.y, q.z, q.w), bt(t->transform_point(centre)));
        const engine::Rigidbody* rb = c.attached_rigidbody();
        // Only a non-kinematic rigidbody on a collider that is neither static nor a trigger is
        // simulated. Kinematic ones stand still where they were copied.
        if (rb && !rb->is_kinematic() && !c.is_static() && !c.is_trigger()) {
            btVector3 inertia(0, 0, 0);
            shape->calculateLocalInertia(rb->mass(), inertia);
            motion_.push_back(std::make_unique<btDefaultMotionState>(pose));
            btRigidBody::btRigidBodyConstructionInfo info(rb->mass(), motion_.back().get(), shape, inertia);
            auto body = std::make_unique<btRigidBody>(info);
            body->setLinearVelocity(bt(rb->velocity()));
            world_.addRigidBody(body.get());
            dynamic_.push_back(body.get());
            objects_.push_back(std::move(body));
        } else {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shape);
            o->setWorldTransform(pose);
            // A trigger still takes part in overlap tests but pushes nothing.
            if (c.is_trigger()) o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            world_.addCollisionObject(o.get());
            objects_.push_back(std::move(o));
        }
    }

    // Rebuilds the crowd on its own nav mesh instance. When there is no built mesh or no agent it
    // returns false with crowd_ still null, and run_p50_us then times physics alone.
    bool set_up_crowd(engine::NavSystem& nav, const std::vector<engine::NavMeshAgent*>& agents) {
        auto& impl = nav.impl();
        if (!impl.built || agents.empty()) return false;
        built_ = impl.built;  // keeps the tile blobs alive after the scene goes
        mesh_.reset(engine::nav::instantiate(*built_));
        query_.reset(dtAllocNavMeshQuery());
        crowd_.reset(dtAllocCrowd());
        if (!mesh_ || dtStatusFailed(query_->init(mesh_.get(), 2048))) return false;
        float max_radius = 0.0f;
        for (auto* a : agents) max_radius = std::max(max_radius, a->radius);
        const int capacity = std::max(impl.capacity, static_cast<int>(agents.size()));
        // The crowd sizes its neighbour grid and search extents from the largest radius, so it
        // must cover both the copied agents and the engine's setting.
        if (!crowd_->init(capacity, std::max(max_radius, impl.max_radius), mesh_.get())) return false;
        dtObstacleAvoidanceParams oa = *crowd_->getObstacleAvoidanceParams(0);
        engine::nav::avoidance_params(oa);
        crowd_->setObstacleAvoidanceParams(0, &oa);
        const float ext[3] = {2.0f, 4.0f, 2.0f};
        for (auto* a : agents) {
            const Vec3 p = a->transform()->position();
            const dtCrowdAgentParams params = engine::nav::agent_params(*a, a->speed);
            const int id = crowd_->addAgent(&p.x, &params);
            // A refused agent is left out, so ids_ holds valid crowd indices only and agents()
            // counts what really runs.
            if (id < 0) continue;
            ids_.push_back(id);
            if (a->has_path()) {
                const Vec3 t = a->destination();
                dtPolyRef ref = 0;
                float nearest[3];
                // A destination may lie a little off the mesh, so it is snapped to the nearest
                // polygon within ext. With none there, ref stays 0 and the agent gets no target.
                query_->findNearestPoly(&t.x, ext, &filter_, &ref, nearest);
                if (ref) crowd_->requestMoveTarget(id, ref, nearest);
            }
        }
        positions_.resize(ids_.size());
        return true;
    }

    // Times `frames` frames of `dt` seconds and returns the median in microseconds, or 0 when
    // there are none. The state is not reset, so a second call carries on from the first.
    double run_p50_us(long frames, double dt) override {
        std::vector<double> us;
        us.reserve(static_cast<std::size_t>(std::max(frames, 0L)));
        std::vector<Vec3> body_pos(dynamic_.size());
        double acc = 0.0;
        using clock = std::chrono::steady_clock;
        for (long f = 0; f < frames; ++f) {
            const auto t0 = clock::now();
            acc += dt;
            // Physics advances in fixed 0.02 s steps whatever dt is. At 1/60 s the first frame
            // takes no step and the next five take one each; the 1e-9 keeps rounding from delaying
            // the step due on the sixth.
            while (acc >= 0.02 - 1e-9) {
                // With 0 substeps Bullet advances by exactly the time given, once, and does no
                // accumulating of its own.
                world_.stepSimulation(0.02f, 0, 0.02f);
                acc -= 0.02;
                for (std::size_t i = 0; i < dynamic_.size(); ++i) {
                    const btVector3& o = dynamic_[i]->getWorldTransform().getOrigin();
                    body_pos[i] = Vec3(o.x(), o.y(), o.z());
                }
            }
            if (crowd_) {
                crowd_->update(static_cast<float>(dt), nullptr);
                for (std::size_t i = 0; i < ids_.size(); ++i) {
                    const float* p = crowd_->getAgent(ids_[i])->npos;
                    positions_[i] = Vec3(p[0], p[1], p[2]);
                }
            }
            // Reading the positions back falls inside the timed span.
            us.push_back(std::chrono::duration<double, std::micro>(clock::now() - t0).count());
        }
        if (us.empty()) return 0.0;
        // A partial sort is enough for the median; with an even count this picks the upper of the
        // two middle values.
        std::nth_element(us.begin(), us.begin() + static_cast<long>(us.size() / 2), us.end());
        return us[us.size() / 2];
    }

    int bodies() const override { return static_cast<int>(objects_.size()); }
    int agents() const override { return static_cast<int>(ids_.size()); }

private:
    btCollisionShape* keep(std::unique_ptr<btCollisionShape> s) {
        shapes_.push_back(std::move(s));
        return shapes_.back().get();
    }

    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btTriangleMesh>> meshes_;
    std::vector<std::unique_ptr<btDefaultMotionState>> motion_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
    // Non-owning view of the moving bodies in objects_, for the read-back.
    std::vector<btRigidBody*> dynamic_;

    // Declared before mesh_ so that it is released after the nav mesh that uses its tile data.
    std::shared_ptr<const engine::nav::BuiltMesh> built_;
    std::unique_ptr<dtNavMesh, engine::nav::DtDeleter> mesh_;
    std::unique_ptr<dtNavMeshQuery, engine::nav::DtDeleter> query_;
    std::unique_ptr<dtCrowd, engine::nav::DtDeleter> crowd_;
    dtQueryFilter filter_;
    std::vector<int> ids_;
    std::vector<Vec3> positions_;
};

}  // namespace

// Returns null when the world has no physics system. Character controllers are skipped in the
// first loop because the second adds them, and would otherwise be counted twice.
std::unique_ptr<BareSnapshot> BareSnapshot::capture(engine::World& world) {
    if (!world.find_system<engine::PhysicsSystem>()) return nullptr;
    auto bare = std::make_unique<BareWorld>();
    for (auto* c : world.find_objects_of_type<engine::Collider>())
        if (c->enabled() && c->has_valid_size() && !dynamic_cast<engine::CharacterController*>(c)) bare->add_collider(*c);
    // The player's capsule moves by sweeps in both worlds; here it stands as a static capsule.
    for (auto* cc : world.find_objects_of_type<engine::CharacterController>()) bare->add_collider(*cc);
    if (auto* nav = world.find_system<engine::NavSystem>()) {
        std::vector<engine::NavMeshAgent*> agents;
        for (auto* a : world.find_objects_of_type<engine::NavMeshAgent>())
            if (a->enabled() && a->is_on_nav_mesh()) agents.push_back(a);
        bare->set_up_crowd(*nav, agents);
    }
    return bare;
}

}  // namespace app
