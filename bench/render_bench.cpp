// Render cost per frame in a real window (Xvfb when there is no display): 300 static
// props and 30 walking zombie-like figures of 6 parts each. The bare case draws the same
// meshes, placed and animated the same way, with plain GL: one instanced draw per mesh and
// texture, a lit and fogged shader, straight into the window, then the same swap.

#include <benchmark/benchmark.h>

// Has to come before the GL headers: glext.h declares the function prototypes used below only when
// this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/window/window.h"
#include "tests/engine/render/xvfb.h"

using namespace engine;

namespace {

// The engine's side of the comparison. The positions, colours, part sizes and motion here are
// repeated by hand in BareScene, so a change to one has to be made in the other or the two
// benchmarks stop drawing the same picture.
struct Scene {
    Window window;  // declared first: the world (and its GL objects) goes before the context
    std::unique_ptr<World> world;
    std::vector<Transform*> zombies;
    bool ok = false;

    // Any early return before ok is set leaves it false, which callers must check before using
    // world. With populate false the scene is still valid but holds just the camera and the light.
    explicit Scene(bool populate) {
        if (!test_display::ensure()) return;
        WindowOptions o;
        // With vsync on, the swap would wait for the display and the benchmark would measure the
        // refresh rate instead of the work.
        o.vsync = false;
        if (!window.open(o)) return;
        world = std::make_unique<World>();
        auto& rs = world->system<RenderSystem>();
        if (!rs.attach(&window)) return;
        auto* cam = GameObject::create("cam");
        // BareScene builds its view from the same position and the same 12 degree pitch.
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
        // Only every fourth prop gets a texture, which splits boxes and cylinders into textured
        // and untextured runs. The bare side matches the 0.8 grey with byte 204, as 204 / 255 =
        // 0.8.
        mats[3]->texture = Texture::solid(Vec4(0.8f), 4);
        const PrimitiveType props[] = {PrimitiveType::Box, PrimitiveType::Cylinder, PrimitiveType::Box};
        for (int i = 0; i < 300; ++i) {
            auto* go = GameObject::create("prop");
            // Integer division and remainder lay out 25 columns by 12 rows. Prop 299 has column 24
            // and row 11, so it stands at x = 24 * 2.5 - 30 = 30 and z = 11 * 4 = 44.
            go->transform()->set_position(Vec3(static_cast<float>(i % 25) * 2.5f - 30, 0.5f, static_cast<float>(i / 25) * 4.0f));
            go->add_component<MeshRenderer>(Mesh::primitive(props[i % 3]), mats[i % 4]);
        }
        auto skin = std::make_shared<Material>("zombie", Vec4(0.35f, 0.5f, 0.35f, 1));
        for (int z = 0; z < 30; ++z) {
            auto* root = GameObject::create("zombie");
            // Three rows of ten: x runs from -15 to 12, and z is -10, -5 or 0.
            root->transform()->set_position(Vec3(static_cast<float>(z % 10) * 3 - 15, 0, static_cast<float>(z / 10) * 5 - 10));
            auto part = [&](PrimitiveType t, Vec3 pos, Vec3 scale) {
                auto* p = GameObject::create("part", root->transform());
                p->transform()->set_local_position(pos);
                p->transform()->set_local_scale(scale);
                p->add_component<MeshRenderer>(Mesh::primitive(t), skin)->material().set_float("_Progress", 1.0f);
            };
            // The order of these calls is relied on: animate() swings children 2 to 5, so the body
            // and head must come first and the four limbs after them. BareScene's kPos and kScale
            // tables use the same order.
            part(PrimitiveType::Capsule, Vec3(0, 1.2f, 0), Vec3(0.6f, 0.45f, 0.4f));
            part(PrimitiveType::Sphere, Vec3(0, 2.1f, 0), Vec3(0.4f));
            part(PrimitiveType::Cylinder, Vec3(-0.45f, 1.3f, 0.2f), Vec3(0.15f, 0.35f, 0.15f));
            part(PrimitiveType::Cylinder, Vec3(0.45f, 1.3f, 0.2f), Vec3(0.15f, 0.35f, 0.15f));
            part(PrimitiveType::Cylinder, Vec3(-0.2f, 0.4f, 0), Vec3(0.18f, 0.4f, 0.18f));
            part(PrimitiveType::Cylinder, Vec3(0.2f, 0.4f, 0), Vec3(0.18f, 0.4f, 0.18f));
            zombies.push_back(root->transform());
        }
    }
    // Motion depends on the frame number and not on the clock, so both sides go through the same
    // poses however fast they run.
    void animate(int frame) {
        float t = static_cast<float>(frame) / 60.0f;
        for (std::size_t i = 0; i < zombies.size(); ++i) {
            Transform* z = zombies[i];
            // The step comes before the turn, and BareScene::animate keeps that order; swapping
            // them on one side would make the paths drift apart.
            z->translate(Vec3(0, 0, -0.02f));
            // The heading sways between 170 and 190 degrees. Adding i to the phase keeps the
            // figures from swaying in unison.
            z->set_local_euler_angles(Vec3(0, 180 + 10 * std::sin(t + static_cast<float>(i)), 0));
            // Each limb swings up to 25 degrees either way. The factor 6 gives a period of 2 * pi
            // / 6, about 1.05 seconds or 63 frames, and k shifts the phase from limb to limb.
            for (int k = 2; k < 6; ++k)
                z->child(k)->set_local_euler_angles(Vec3(25 * std::sin(t * 6 + static_cast<float>(k)), 0, 0));
        }
    }
};

// ---- the bare side

const char* kBareVs = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_m0;
layout(location = 4) in vec4 i_m1;
layout(location = 5) in vec4 i_m2;
layout(location = 6) in vec4 i_m3;
layout(location = 7) in vec4 i_color;
uniform mat4 u_viewproj;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_world;
void main() {
    mat4 m = mat4(i_m0, i_m1, i_m2, i_m3);
    vec4 w = m * vec4(a_pos, 1.0);
    v_world = w.xyz;
    v_normal = mat3(m) * a_normal;
    v_uv = vec2(a_uv.x, 1.0 - a_uv.y);
    v_color = i_color;
    gl_Position = u_viewproj * w;
}
)";

// Light is 0.35 ambient plus up to 1.0 diffuse; u_light_dir points the way the light travels,
// hence the minus sign. Fog blends towards mid grey by distance: at 50 units or nearer f is 1 and
// the surface is clear, at 175 it is (300 - 175) / 250 = 0.5, and from 300 on only fog is left.
const char* kBareFs = R"(#version 330 core
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec3 v_world;
uniform sampler2D u_tex;
uniform vec3 u_light_dir;
uniform vec3 u_cam_pos;
layout(location = 0) out vec4 o_color;
void main() {
    vec4 base = texture(u_tex, v_uv) * v_color;
    float d = max(dot(normalize(v_normal), -u_light_dir), 0.0);
    vec3 rgb = base.rgb * (vec3(0.35) + vec3(1.0) * d);
    float f = clamp((300.0 - length(v_world - u_cam_pos)) / 250.0, 0.0, 1.0);
    o_color = vec4(mix(vec3(0.5), rgb, f), base.a);
}
)";

// The compile status is not read here. A shader that failed to compile makes the program fail to
// link, and the constructor tests that.
GLuint compile(GLenum kind, const char* src) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
}

struct BareMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
};

// Uploaded to the GPU byte for byte. It is 20 floats, 80 bytes: the matrix columns start at 0, 16,
// 32 and 48 and the colour at 64. The attribute pointers in draw() and locations 3 to 7 in the
// vertex shader depend on this layout.
struct Instance {
    float m[16];
    float color[4];
};

// One run of instances drawn by one call: a mesh, a texture and the instances' models.
struct BareBatch {
    // Index into BareScene::meshes.
    int mesh = 0;
    GLuint tex = 0;
    std::vector<Instance> items;
};

// The constructor sorts the instances into batches by mesh and texture. Each frame animate()
// rewrites the figures' instances in place, then draw() joins all batches into upload and issues
// one call per batch. Props are written once and never touched again.
struct BareScene {
    Window window;
    bool ok = false;
    GLuint prog = 0, instance_vbo = 0, white = 0, grey = 0;
    BareMesh meshes[4];  // box, cylinder, capsule, sphere
    std::vector<BareBatch> batches;
    Mat4 viewproj{1.0f};
    Vec3 cam_pos{0, 6, -30};
    struct Figure {
        Vec3 pos;
        // Starts unturned, so the first step goes along -z; from the second frame on the heading
        // is near 180 degrees and the steps go the other way.
        Quat yaw = math::identity();
        std::size_t first[4];  // where its parts sit in the batches
    };
    std::vector<Figure> figures;
    std::vector<Instance> upload;

    BareScene() {
        if (!test_display::ensure()) return;
        WindowOptions o;
        o.vsync = false;
        if (!window.open(o)) return;
        // The camera's matrices, from the engine's own camera maths.
        {
            // This world exists only to work out the matrices. The product is stored by value in
            // viewproj, so nothing refers to the camera after the block ends.
            World scratch;
            auto* cam = GameObject::create("cam");
            cam->transform()->set_position(cam_pos);
            cam->transform()->set_euler_angles(Vec3(12, 0, 0));
            Camera* c = cam->add_component<Camera>();
            // No render system is attached here, so the aspect is set by hand. Both sizes are cast
            // first, since integer division would drop the fraction.
            c->set_aspect(static_cast<float>(window.drawable_width()) / static_cast<float>(window.drawable_height()));
            // Applied right to left: world to view space, then view to clip space.
            viewproj = c->projection_matrix() * c->view_matrix();
        }
        prog = glCreateProgram();
        glAttachShader(prog, compile(GL_VERTEX_SHADER, kBareVs));
        glAttachShader(prog, compile(GL_FRAGMENT_SHADER, kBareFs));
        glLinkProgram(prog);
        GLint linked = 0;
        glGetProgramiv(prog, GL_LINK_STATUS, &linked);
        // Leaves ok false, so the benchmark reports an error instead of timing empty draws.
        if (!linked) return;
        glGenBuffers(1, &instance_vbo);
        // This order defines the mesh numbers used in the rest of the struct: 0 box, 1 cylinder, 2
        // capsule, 3 sphere.
        const PrimitiveType kinds[4] = {PrimitiveType::Box, PrimitiveType::Cylinder, PrimitiveType::Capsule,
                                        PrimitiveType::Sphere};
        for (int k = 0; k < 4; ++k) {
            MeshRef m = Mesh::primitive(kinds[k]);
            BareMesh& g = meshes[k];
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
            // The vertex array has to be bound first, because it records the attribute setup and
            // the index buffer binding made below.
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->vertices().size() * sizeof(Vertex)),
                         m->vertices().data(), GL_STATIC_DRAW);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->indices().size() * sizeof(std::uint32_t)),
                         m->indices().data(), GL_STATIC_DRAW);
            // Locations 3 to 6 carry the matrix columns and 7 the colour. A divisor of 1 advances
            // them once per instance instead of once per vertex. Their pointers are left to
            // draw(), since the offset depends on the batch.
            for (GLuint a = 3; a <= 7; ++a) {
                glEnableVertexAttribArray(a);
                glVertexAttribDivisor(a, 1);
            }
            // Unbound so that the next index buffer binding cannot land in this vertex array.
            glBindVertexArray(0);
            g.count = static_cast<GLsizei>(m->indices().size());
        }
        auto texture = [](std::uint8_t v) {
            GLuint t = 0;
            const std::uint8_t px[16] = {v, v, v, 255, v, v, v, 255, v, v, v, 255, v, v, v, 255};
            glGenTextures(1, &t);
            glBindTexture(GL_TEXTURE_2D, t);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
            // The default minifying filter wants mipmaps. With only level 0 uploaded the texture
            // would count as incomplete and would not sample properly.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            return t;
        };
        // White multiplies the instance colour by 1, so untextured objects can share the textured
        // shader.
        white = texture(255);
        grey = texture(204);
        // The same six runs the renderer makes: box and cylinder props untextured and
        // textured, the figures' capsules, spheres and limbs.
        auto batch = [&](int mesh, GLuint tex) -> BareBatch& {
            // A pair seen before returns its existing run, and a new pair opens one at the end.
            // The figures' limbs therefore join the untextured cylinder props in a single run.
            for (BareBatch& b : batches)
                if (b.mesh == mesh && b.tex == tex) return b;
            batches.push_back({mesh, tex, {}});
            return batches.back();
        };
        const Vec4 colours[4] = {Vec4(0.6f, 0.6f, 0.6f, 1), Vec4(0.5f, 0.3f, 0.2f, 1), Vec4(0.5f, 0.4f, 0.25f, 1),
                                 Vec4(0.4f, 0.45f, 0.5f, 1)};
        for (int i = 0; i < 300; ++i) {
            // Same choice as the props table in Scene: of every three props the middle one is a
            // cylinder, giving 100 cylinders and 200 boxes.
            const int mesh = i % 3 == 1 ? 1 : 0;
            Instance in{};
            const Mat4 m = glm::translate(Mat4(1.0f), Vec3(static_cast<float>(i % 25) * 2.5f - 30, 0.5f,
                                                          static_cast<float>(i / 25) * 4.0f));
            // glm stores matrices column by column without gaps, which is the order the shader
            // rebuilds them in, so no transpose is needed.
            std::memcpy(in.m, &m[0][0], sizeof in.m);
            std::memcpy(in.color, &colours[i % 4][0], sizeof in.color);
            batch(mesh, i % 4 == 3 ? grey : white).items.push_back(in);
        }
        for (int z = 0; z < 30; ++z) {
            Figure f;
            f.pos = Vec3(static_cast<float>(z % 10) * 3 - 15, 0, static_cast<float>(z / 10) * 5 - 10);
            BareBatch& body = batch(2, white);
            BareBatch& head = batch(3, white);
            BareBatch& limbs = batch(1, white);
            // Sizes are taken before the slots are added, so they are the indices of this figure's
            // parts. The untextured cylinder run already holds 75 props, so figure 0 has its limbs
            // at 75 to 78 and figure 1 at 79 to 82.
            f.first[0] = body.items.size();
            f.first[1] = head.items.size();
            f.first[2] = limbs.items.size();
            // The new instances are all zeros, a matrix that collapses the mesh to a point, so
            // animate() has to run before the first draw() for the figures to show.
            body.items.emplace_back();
            head.items.emplace_back();
            for (int k = 0; k < 4; ++k) limbs.items.emplace_back();
            figures.push_back(f);
        }
        ok = true;
    }

    // The figures walk and swing their limbs as the engine scene does.
    void animate(int frame) {
        static const Vec3 kPos[6] = {Vec3(0, 1.2f, 0),        Vec3(0, 2.1f, 0),        Vec3(-0.45f, 1.3f, 0.2f),
                                     Vec3(0.45f, 1.3f, 0.2f), Vec3(-0.2f, 0.4f, 0),    Vec3(0.2f, 0.4f, 0)};
        static const Vec3 kScale[6] = {Vec3(0.6f, 0.45f, 0.4f),   Vec3(0.4f),           Vec3(0.15f, 0.35f, 0.15f),
                                       Vec3(0.15f, 0.35f, 0.15f), Vec3(0.18f, 0.4f, 0.18f), Vec3(0.18f, 0.4f, 0.18f)};
        const Vec4 skin(0.35f, 0.5f, 0.35f, 1);
        float t = static_cast<float>(frame) / 60.0f;
        BareBatch* body = nullptr;
        BareBatch* head = nullptr;
        BareBatch* limbs = nullptr;
        // Mesh 1 also has a grey run for the textured props, so the limbs need the texture test
        // too; capsules and spheres have one run each. The constructor creates all three runs, so
        // the pointers are set whenever ok is true.
        for (BareBatch& b : batches) {
            if (b.mesh == 2) body = &b;
            if (b.mesh == 3) head = &b;
            if (b.mesh == 1 && b.tex == white) limbs = &b;
        }
        for (std::size_t i = 0; i < figures.size(); ++i) {
            Figure& f = figures[i];
            f.pos += f.yaw * Vec3(0, 0, -0.02f);  // a step along its heading, then it turns
            f.yaw = math::euler(Vec3(0, 180 + 10 * std::sin(t + static_cast<float>(i)), 0));
            const Mat4 root = glm::translate(Mat4(1.0f), f.pos) * glm::mat4_cast(f.yaw);
            for (int k = 0; k < 6; ++k) {
                Quat r = k >= 2 ? math::euler(Vec3(25 * std::sin(t * 6 + static_cast<float>(k)), 0, 0)) : math::identity();
                // Read right to left: scale the part, swing it, move it to its place on the body,
                // then apply the figure's position and heading. Scaling first keeps the swing from
                // skewing the limb.
                const Mat4 m = root * glm::translate(Mat4(1.0f), kPos[k]) * glm::mat4_cast(r) * glm::scale(Mat4(1.0f), kScale[k]);
                // Limbs sit in four consecutive slots from first[2]. For figure 1 and k = 3 that
                // is 79 + 1 = 80.
                Instance& in = k == 0 ? body->items[f.first[0]] : k == 1 ? head->items[f.first[1]]
                                                                         : limbs->items[f.first[2] + static_cast<std::size_t>(k - 2)];
                std::memcpy(in.m, &m[0][0], sizeof in.m);
                std::memcpy(in.color, &skin[0], sizeof in.color);
            }
        }
    }

    void draw() {
        const int w = window.drawable_width(), h = window.drawable_height();
        glViewport(0, 0, w, h);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        // Clearing keeps the capacity, so later frames refill the vector without allocating. Its
        // size also supplies the object counter after the run.
        upload.clear();
        for (const BareBatch& b : batches) upload.insert(upload.end(), b.items.begin(), b.items.end());
        glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
        // Respecifying the whole buffer each frame lets the driver hand out fresh storage instead
        // of waiting for draws that still read the old data.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload.size() * sizeof(Instance)), upload.data(),
                     GL_STREAM_DRAW);
        glUseProgram(prog);
        glUniformMatrix4fv(glGetUniformLocation(prog, "u_viewproj"), 1, GL_FALSE, &viewproj[0][0]);
        // The fragment shader normalizes the surface normal but not this vector, so it must arrive
        // with unit length.
        const Vec3 ldir = math::normalized(Vec3(0.3f, -1.0f, 0.4f));
        glUniform3fv(glGetUniformLocation(prog, "u_light_dir"), 1, &ldir[0]);
        glUniform3fv(glGetUniformLocation(prog, "u_cam_pos"), 1, &cam_pos[0]);
        glUniform1i(glGetUniformLocation(prog, "u_tex"), 0);
        glActiveTexture(GL_TEXTURE0);
        // Counts the instances that lie before the current batch in the shared buffer. The first
        // run holds 150 untextured boxes, so the second starts at byte 150 * 80 = 12000. This
        // holds only while the loop visits batches in the order they were uploaded.
        std::size_t first = 0;
        for (const BareBatch& b : batches) {
            const BareMesh& g = meshes[b.mesh];
            glBindTexture(GL_TEXTURE_2D, b.tex);
            glBindVertexArray(g.vao);
            // glVertexAttribPointer captures whichever buffer is bound to GL_ARRAY_BUFFER at the
            // time of the call, and binding a vertex array does not restore that binding.
            glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
            const std::size_t off = first * sizeof(Instance);
            for (GLuint a = 0; a < 4; ++a)
                glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(off + a * 16));
            glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(off + offsetof(Instance, color)));
            // The null pointer means offset 0 in the index buffer recorded by the vertex array.
            glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b.items.size()));
            first += b.items.size();
        }
        glBindVertexArray(0);
        window.swap();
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
        // The fixed step matches the 60 frames per second that animate() assumes.
        s.world->step(1.0 / 60.0);
    }
    // Read once after the loop, so the counters are what the render system reports at that point,
    // not a sum built up here.
    const RenderStats& st = s.world->system<RenderSystem>().stats();
    state.counters["objects"] = st.objects;
    state.counters["draw_calls"] = st.draw_calls;
    state.counters["render_ms"] = st.cpu_ms;
}
BENCHMARK(BM_Ours_RenderFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Bare_RenderFrame(benchmark::State& state) {
    BareScene s;
    if (!s.ok) {
        state.SkipWithError("no display or no GL 3.3");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        s.animate(frame++);
        s.draw();
    }
    // draw() makes one call per batch, so the batch count is the draw call count, 6. The upload
    // left by the last frame holds 300 props plus 30 * 6 parts, 480 objects.
    state.counters["draw_calls"] = static_cast<double>(s.batches.size());
    state.counters["objects"] = static_cast<double>(s.upload.size());
}
BENCHMARK(BM_Bare_RenderFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
