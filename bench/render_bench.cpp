// Render cost per frame in a real window (Xvfb when there is no display): 300 static
// props and 30 walking zombie-like figures of 6 parts each. The bare case is the fixed
// cost of presenting an empty frame through the same window, so the difference is the
// renderer's own work.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/window/window.h"
#include "tests/engine/render/xvfb.h"

using namespace engine;

namespace {

struct Scene {
    Window window;  // declared first: the world (and its GL objects) goes before the context
    std::unique_ptr<World> world;
    std::vector<Transform*> zombies;
    bool ok = false;

    explicit Scene(bool populate) {
        if (!test_display::ensure()) return;
        WindowOptions o;
        o.vsync = false;
        if (!window.open(o)) return;
        world = std::make_unique<World>();
        auto& rs = world->system<RenderSystem>();
        if (!rs.attach(&window)) return;
        auto* cam = GameObject::create("cam");
        cam->transform()->set_position(Vec3(0, 6, -30));
        cam->transform()->set_euler_angles(Vec3(12, 0, 0));
        cam->add_component<Camera>();
        GameObject::create("sun")->add_component<Light>();
        ok = true;
        if (!populate) return;
        MaterialRef mats[4] = {std::make_shared<Material>("concrete", Vec4(0.6f, 0.6f, 0.6f, 1)),
                               std::make_shared<Material>("rust", Vec4(0.5f, 0.3f, 0.2f, 1)),
                               std::make_shared<Material>("wood", Vec4(0.5f, 0.4f, 0.25f, 1)),
                               std::make_shared<Material>("metal", Vec4(0.4f, 0.45f, 0.5f, 1))};
        mats[3]->texture = Texture::solid(Vec4(0.8f), 4);
        const PrimitiveType props[] = {PrimitiveType::Box, PrimitiveType::Cylinder, PrimitiveType::Box};
        for (int i = 0; i < 300; ++i) {
            auto* go = GameObject::create("prop");
            go->transform()->set_position(Vec3(static_cast<float>(i % 25) * 2.5f - 30, 0.5f, static_cast<float>(i / 25) * 4.0f));
            go->add_component<MeshRenderer>(Mesh::primitive(props[i % 3]), mats[i % 4]);
        }
        auto skin = std::make_shared<Material>("zombie", Vec4(0.35f, 0.5f, 0.35f, 1));
        for (int z = 0; z < 30; ++z) {
            auto* root = GameObject::create("zombie");
            root->transform()->set_position(Vec3(static_cast<float>(z % 10) * 3 - 15, 0, static_cast<float>(z / 10) * 5 - 10));
            auto part = [&](PrimitiveType t, Vec3 pos, Vec3 scale) {
                auto* p = GameObject::create("part", root->transform());
                p->transform()->set_local_position(pos);
                p->transform()->set_local_scale(scale);
                p->add_component<MeshRenderer>(Mesh::primitive(t), skin)->material().set_float("_Progress", 1.0f);
            };
            part(PrimitiveType::Capsule, Vec3(0, 1.2f, 0), Vec3(0.6f, 0.45f, 0.4f));
            part(PrimitiveType::Sphere, Vec3(0, 2.1f, 0), Vec3(0.4f));
            part(PrimitiveType::Cylinder, Vec3(-0.45f, 1.3f, 0.2f), Vec3(0.15f, 0.35f, 0.15f));
            part(PrimitiveType::Cylinder, Vec3(0.45f, 1.3f, 0.2f), Vec3(0.15f, 0.35f, 0.15f));
            part(PrimitiveType::Cylinder, Vec3(-0.2f, 0.4f, 0), Vec3(0.18f, 0.4f, 0.18f));
            part(PrimitiveType::Cylinder, Vec3(0.2f, 0.4f, 0), Vec3(0.18f, 0.4f, 0.18f));
            zombies.push_back(root->transform());
        }
    }
    void animate(int frame) {
        float t = static_cast<float>(frame) / 60.0f;
        for (std::size_t i = 0; i < zombies.size(); ++i) {
            Transform* z = zombies[i];
            z->translate(Vec3(0, 0, -0.02f));
            z->set_local_euler_angles(Vec3(0, 180 + 10 * std::sin(t + static_cast<float>(i)), 0));
            for (int k = 2; k < 6; ++k)
                z->child(k)->set_local_euler_angles(Vec3(25 * std::sin(t * 6 + static_cast<float>(k)), 0, 0));
        }
    }
};

void BM_Ours_RenderFrame(benchmark::State& state) {
    Scene s(true);
    if (!s.ok) {
        state.SkipWithError("no display");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        s.animate(frame++);
        s.world->step(1.0 / 60.0);
    }
    const RenderStats& st = s.world->system<RenderSystem>().stats();
    state.counters["objects"] = st.objects;
    state.counters["draw_calls"] = st.draw_calls;
    state.counters["render_ms"] = st.cpu_ms;
}
BENCHMARK(BM_Ours_RenderFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Bare_RenderFrame(benchmark::State& state) {
    Scene s(false);
    if (!s.ok) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) s.world->step(1.0 / 60.0);
}
BENCHMARK(BM_Bare_RenderFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
