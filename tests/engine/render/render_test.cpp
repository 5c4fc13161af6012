// Renderer state that does not need a GPU: meshes, materials, cameras, particles.

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/render/screen_effect.h"

using namespace engine;

// Sizes are full extents, compared axis by axis, so the flat shapes must have no thickness at all:
// the plane spans 10 by 10 with 0 in y, and the quad has 0 in z.
TEST(Mesh, PrimitivesAreClosedOutwardFacingAndSized) {
    struct Case {
        PrimitiveType t;
        Vec3 size;
    };
    const Case cases[] = {{PrimitiveType::Box, {1, 1, 1}},      {PrimitiveType::Sphere, {1, 1, 1}},
                          {PrimitiveType::Capsule, {1, 2, 1}},  {PrimitiveType::Cylinder, {1, 2, 1}},
                          {PrimitiveType::Plane, {10, 0, 10}},  {PrimitiveType::Quad, {1, 1, 0}}};
    for (const Case& c : cases) {
        MeshRef m = Mesh::primitive(c.t);
        ASSERT_TRUE(m);
        EXPECT_EQ(m, Mesh::primitive(c.t)) << "primitives are shared so they batch";
        // Asserted rather than expected, because the winding loop below reads indices i + 1 and i
        // + 2 and would run past the end if a triangle were incomplete.
        ASSERT_EQ(m->indices().size() % 3, 0u);
        Vec3 extent = m->bounds_max() - m->bounds_min();
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(extent[k], c.size[k], 1e-3f) << m->name() << " axis " << k;
        // Counter-clockwise on screen in our left-handed space: cross(b-a, c-a) points
        // into the surface, against the vertex normals.
        int wrong = 0;
        for (std::size_t i = 0; i < m->indices().size(); i += 3) {
            const auto& v = m->vertices();
            Vec3 a = v[m->indices()[i]].position, b = v[m->indices()[i + 1]].position, d = v[m->indices()[i + 2]].position;
            Vec3 n = glm::cross(b - a, d - a);
            // A triangle with two corners in one place has a cross product of almost no length, so
            // its direction says nothing about the winding and it is skipped.
            if (glm::length(n) < 1e-9f) continue;
            // A positive dot product means the cross product points out along the normal of the
            // first corner, which here marks a reversed triangle.
            if (glm::dot(n, v[m->indices()[i]].normal) > 0) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << m->name();
    }
}

// Asking a renderer for material() gives it its own copy, which shared_material() returns from
// then on. The other renderer is read through shared_material() throughout, so it still holds the
// original pointer.
TEST(Material, ProgressDrivesDissolveAndRendererCopiesAreOwn) {
    World w;
    auto shared = std::make_shared<Material>("zombie", Vec4(0.5f, 0.6f, 0.5f, 1));
    EXPECT_FLOAT_EQ(shared->progress(), 1.0f) << "unset means fully visible";
    auto* a = GameObject::create("a")->add_component<MeshRenderer>(Mesh::primitive(PrimitiveType::Capsule), shared);
    auto* b = GameObject::create("b")->add_component<MeshRenderer>(Mesh::primitive(PrimitiveType::Capsule), shared);
    a->material().set_float("_Progress", 0.25f);
    // This second material() call has to return the copy made by the first one, or the 0.25 just
    // written would be lost.
    EXPECT_FLOAT_EQ(a->material().progress(), 0.25f);
    EXPECT_FLOAT_EQ(a->material().get_float("_Progress"), 0.25f);
    EXPECT_FLOAT_EQ(b->shared_material()->progress(), 1.0f) << "one zombie's dissolve must not fade the others";
    EXPECT_EQ(b->shared_material(), shared);
    EXPECT_NE(a->shared_material(), shared);
    // The write went to the copy, so the original still has no such key, and its progress of 1
    // comes from the default for an unset value.
    EXPECT_FALSE(shared->has_float("_Progress"));
    EXPECT_FLOAT_EQ(shared->get_float("_Missing", 7.0f), 7.0f);
    Material t("glass");
    EXPECT_FALSE(t.transparent());
    t.render_queue = Material::kTransparentQueue;
    EXPECT_TRUE(t.transparent());
}

TEST(Camera, ProjectsWithOurAxesAndPicksTheMainCamera) {
    World w;
    auto* go = GameObject::create("cam");
    go->set_tag("MainCamera");
    auto* cam = go->add_component<Camera>();
    // With a 90 degree field of view and an aspect of 1, half the view at distance z is z *
    // tan(45°) = z. At z = 10 the edge is therefore at x = 10 and y = 10, which maps to viewport
    // (1, 1).
    cam->field_of_view = 90;
    cam->set_aspect(1.0f);
    auto* other = GameObject::create("weapon cam")->add_component<Camera>();
    other->depth = -5;  // lower depth but untagged: still not the main one
    EXPECT_EQ(Camera::main(), cam);

    // Viewport x and y run from 0 to 1, with 0.5 in the middle, while z is the distance in front
    // of the camera in world units. A point behind it gets a negative z, which is what the check
    // on (0, 0, -3) relies on.
    Vec3 centre = cam->world_to_viewport_point(Vec3(0, 0, 10));
    EXPECT_NEAR(centre.x, 0.5f, 1e-4f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-4f);
    EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
    Vec3 right_up = cam->world_to_viewport_point(Vec3(10, 10, 10));  // 45 deg off: the edge
    EXPECT_NEAR(right_up.x, 1.0f, 1e-3f);
    EXPECT_NEAR(right_up.y, 1.0f, 1e-3f);
    EXPECT_LT(cam->world_to_viewport_point(Vec3(0, 0, -3)).z, 0.0f);

    // The projection has to follow the transform as it is now: after the turn a point on +X is in
    // the middle of the view, and the ray through the middle is a unit vector along +X.
    go->transform()->set_euler_angles(Vec3(0, 90, 0));  // now facing +X
    EXPECT_NEAR(cam->world_to_viewport_point(Vec3(10, 0, 0)).x, 0.5f, 1e-4f);
    Vec3 o, d;
    cam->viewport_point_to_ray(Vec2(0.5f, 0.5f), o, d);
    EXPECT_NEAR(d.x, 1.0f, 1e-4f);

    // With the tagged camera inactive, main() falls back to an active camera that has no tag.
    go->set_active(false);
    EXPECT_EQ(Camera::main(), other);
}

TEST(ParticleSystem, BurstLivesForItsLifetimeAndFallsWithGravity) {
    World w;
    auto* go = GameObject::create("smoke");
    auto* ps = go->add_component<ParticleSystem>();
    ps->burst = 12;
    ps->lifetime = 0.5f;
    // No starting speed, so the drop measured below comes from gravity alone.
    ps->speed = 0.0f;
    ps->gravity = 1.0f;
    ps->play();
    EXPECT_EQ(ps->particle_count(), 12);
    w.run_frames(12);  // 0.2 s
    ASSERT_EQ(ps->particle_count(), 12);
    // In 0.2 s an acceleration of 1 would give a drop of just 0.5 * 1 * 0.2² = 0.02, so passing
    // 0.1 shows that gravity is a multiplier on a stronger pull, not the acceleration itself.
    EXPECT_LT(ps->particles()[0].position.y, -0.1f) << "gravity pulls particles down";
    w.run_frames(60);  // past the longest lifetime (0.6 s)
    EXPECT_EQ(ps->particle_count(), 0);
    EXPECT_FALSE(ps->is_alive());

    ps->max_particles = 5;
    // emit() works on a system whose burst has already died out, and the cap cuts the 20 requested
    // down to 5 at once, before another frame runs.
    ps->emit(20);
    EXPECT_EQ(ps->particle_count(), 5) << "never more than max_particles";
}

TEST(ParticleSystem, RateEmitsOverDurationThenStops) {
    World w;
    auto* ps = GameObject::create("spray")->add_component<ParticleSystem>();
    ps->burst = 0;
    ps->rate = 60;
    ps->duration = 0.5f;
    // A lifetime far beyond the one second run, together with a high cap, keeps every emitted
    // particle alive, so the live count equals the number emitted: 60 per second * 0.5 s = 30. The
    // tolerance of 2 allows for rounding at the frame edges.
    ps->lifetime = 10;
    ps->max_particles = 1000;
    ps->play();
    w.run_frames(60);
    EXPECT_NEAR(ps->particle_count(), 30, 2);
    // Playing refers to the emission, which ended after 0.5 s, although the particles are still
    // there.
    EXPECT_FALSE(ps->is_playing());
}

TEST(RenderSystem, HeadlessKeepsStateAndEffectsReadAsFlags) {
    World w;
    log::Capture cap;
    auto* go = GameObject::create("RageEffectsCamera");
    auto* ghost = go->add_component<ScreenEffect>(ScreenEffectKind::Ghosting, 0.8f);
    go->add_component<MeshRenderer>(Mesh::primitive(PrimitiveType::Box), std::make_shared<Material>());
    w.run_frames(3);
    auto& rs = RenderSystem::get();
    EXPECT_FALSE(rs.has_backend());
    EXPECT_EQ(rs.renderers().size(), 1u);
    EXPECT_FLOAT_EQ(rs.effect_amount(ScreenEffectKind::Ghosting), 0.8f);
    EXPECT_FLOAT_EQ(rs.effect_amount(ScreenEffectKind::BloodVision), 0.0f);
    // No frame runs between disabling the effect and reading its amount, so the change must show
    // immediately.
    ghost->set_enabled(false);
    EXPECT_FLOAT_EQ(rs.effect_amount(ScreenEffectKind::Ghosting), 0.0f);
    EXPECT_FALSE(rs.request_screenshot("/tmp/never.png")) << "nothing can draw headless";
    // The frame after destroy() lets the removal take effect; the list must then have dropped the
    // renderer, or it would refer to an object that is gone.
    w.destroy(go);
    w.run_frames(1);
    EXPECT_TRUE(rs.renderers().empty());
    EXPECT_EQ(cap.count(log::Level::Error), 0);
}

TEST(Decals, KeepTheNewestUpToTheCapOldestFirst) {
    World w;
    RenderSystem& rs = w.system<RenderSystem>();
    rs.settings.max_decals = 3;
    for (int i = 0; i < 5; ++i) rs.add_decal(DecalKind::BulletHole, Vec3(static_cast<float>(i), 0, 0), Vec3(0, 0, -1), 0.2f);
    ASSERT_EQ(rs.decals().size(), 3u);
    // Five decals were added at x = 0 to 4 and the cap of 3 dropped the first two, so slot i holds
    // x = i + 2. Column 3 of the matrix is the position.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(rs.decals()[static_cast<std::size_t>(i)].model[3].x, static_cast<float>(i + 2), 1e-4f);
    // Lying on the wall: the quad's up axis is the normal, lifted off the surface a little.
    const Mat4& m = rs.decals().back().model;
    // Column 1 is the up axis and also carries the decal's scale, so it is normalized before being
    // compared with the wall normal.
    EXPECT_NEAR(glm::dot(glm::normalize(Vec3(m[1])), Vec3(0, 0, -1)), 1.0f, 1e-4f);
    // The wall lies at z = 0 and faces -Z, so lifted off it means slightly negative.
    EXPECT_LT(m[3].z, 0.0f);
    EXPECT_GT(m[3].z, -0.05f);
    // No normal, no size, or a cap of 0: nothing is added.
    rs.add_decal(DecalKind::Blood, Vec3(0), Vec3(0), 1.0f);
    rs.add_decal(DecalKind::Blood, Vec3(0), Vec3(0, 1, 0), 0.0f);
    EXPECT_EQ(rs.decals().size(), 3u);
    rs.settings.max_decals = 0;
    rs.add_decal(DecalKind::Blood, Vec3(0), Vec3(0, 1, 0), 1.0f);
    // A cap of 0 stops new decals but leaves the three existing ones in place; clear_decals() is
    // what removes them.
    EXPECT_EQ(rs.decals().size(), 3u);
    rs.clear_decals();
    EXPECT_TRUE(rs.decals().empty());
}

TEST(Quality, PresetsRiseFromLowToHigh) {
    RenderSettings s[kQualityCount];
    for (int q = 0; q < kQualityCount; ++q) apply_quality(s[q], static_cast<Quality>(q));
    // Unlimited counts as the longest reach. As the comparison below is strict, a preset without a
    // limit can only be the last one.
    auto reach = [](float d) { return d <= 0.0f ? 1e9f : d; };  // 0: no limit
    for (int q = 1; q < kQualityCount; ++q) {
        EXPECT_GT(s[q].shadow_size, s[q - 1].shadow_size);
        EXPECT_GT(s[q].texture_size, s[q - 1].texture_size);
        EXPECT_GT(s[q].max_decals, s[q - 1].max_decals);
        EXPECT_GT(reach(s[q].draw_distance), reach(s[q - 1].draw_distance));
        EXPECT_GE(s[q].max_point_lights, s[q - 1].max_point_lights);
    }
    // Checking the lowest preset is enough, since the loop has shown that the size rises from
    // there.
    EXPECT_GT(s[0].shadow_size, 0) << "every preset keeps the sun's shadow";
    EXPECT_LE(s[2].max_point_lights, RenderSystem::kMaxPointLights);
    EXPECT_STREQ(quality_name(Quality::Low), "Low");
}
