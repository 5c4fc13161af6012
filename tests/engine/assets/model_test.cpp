// glTF models: a good file survives the trip through writer and loader, every kind of
// broken file gives one message naming the file and a placeholder, and skinned meshes
// bend with their bones.

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/anim/animator.h"
#include "engine/assets/model.h"
#include "engine/assets/model_writer.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"

using namespace engine;
namespace out = engine::gltf_out;
namespace fs = std::filesystem;

namespace {

// Two bones up the Y axis and a three-vertex strip: bottom on bone 0, middle shared,
// top on bone 1. A 2 x 2 texture, a clip that bends bone 1 a quarter turn about Z.
out::ModelData two_bone_strip() {
    out::ModelData d;
    out::MaterialData mat;
    mat.name = "Skin";
    mat.color = Vec4(0.5f, 0.6f, 0.7f, 1.0f);
    mat.metallic = 0.25f;
    mat.roughness = 0.75f;
    mat.base_png = out::png_bytes(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    mat.orm_png = out::png_bytes(1, 1, {255, 200, 0, 255});
    d.materials.push_back(mat);

    out::MeshData m;
    m.name = "Strip";
    m.material = 0;
    m.vertices = {{Vec3(0.3f, 0, 0), Vec3(0, 0, -1), Vec2(0, 0)},
                  {Vec3(0.3f, 1, 0), Vec3(0, 0, -1), Vec2(0, 0.5f)},
                  {Vec3(0.3f, 2, 0), Vec3(0, 0, -1), Vec2(0.25f, 1)},
                  {Vec3(-0.3f, 1, 0), Vec3(0, 0, -1), Vec2(1, 0.5f)}};
    m.indices = {0, 1, 3, 1, 2, 3};
    SkinWeights bottom, mid, top;
    mid.joints[1] = 1;
    mid.weights[0] = mid.weights[1] = 0.5f;
    top.joints[0] = 1;
    m.skin = {bottom, mid, top, mid};
    d.meshes.push_back(m);

    d.nodes = {{"Armature", -1, Vec3(0), Quat(1, 0, 0, 0), Vec3(1), -1, -1},
               {"Hips", 0, Vec3(0), Quat(1, 0, 0, 0), Vec3(1), -1, -1},
               {"Spine", 1, Vec3(0, 1, 0), Quat(1, 0, 0, 0), Vec3(1), -1, -1},
               {"Body", -1, Vec3(0), Quat(1, 0, 0, 0), Vec3(1), 0, 0}};
    out::SkinData s;
    s.name = "Rig";
    s.joints = {1, 2};
    s.inverse_bind = {Mat4(1.0f), glm::translate(Mat4(1.0f), Vec3(0, -1, 0))};
    d.skins.push_back(s);

    out::ClipData c;
    c.name = "Bend";
    out::ChannelData ch;
    ch.node = 2;
    ch.path = out::ChannelData::Rotation;
    ch.times = {0.0f, 2.0f};
    const Quat q = glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1));
    ch.values = {Vec4(0, 0, 0, 1), Vec4(q.x, q.y, q.z, q.w)};
    c.channels.push_back(ch);
    d.clips.push_back(c);
    return d;
}

fs::path temp_file(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("overrun_model_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir / name;
}

void write_bytes(const fs::path& p, const std::vector<unsigned char>& b) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::vector<unsigned char> good_bytes() {
    tinygltf::Model g;
    out::to_gltf(two_bone_strip(), g);
    return out::glb_bytes(g);
}

}  // namespace

TEST(Model, GoodFileKeepsMeshesMaterialsNodesSkinsAndClips) {
    const fs::path p = temp_file("strip.glb");
    write_bytes(p, good_bytes());
    log::Capture cap;
    ModelRef m = load_model(p.string());
    ASSERT_FALSE(m->placeholder()) << m->error;
    EXPECT_EQ(cap.count(log::Level::Error), 0);
    EXPECT_EQ(m->name, "strip");

    // Node tree and paths below the instantiated root.
    ASSERT_EQ(m->nodes.size(), 4u);
    EXPECT_EQ(m->node_path(m->find_node("Spine")), "Armature/Hips/Spine");
    EXPECT_EQ(m->roots, (std::vector<int>{0, 3}));
    EXPECT_NEAR(m->nodes[2].position.y, 1.0f, 1e-6f);

    // Geometry back in our frame, winding and V as written.
    const out::ModelData src = two_bone_strip();
    const Mesh& mesh = *m->meshes.at(0).primitives.at(0).mesh;
    ASSERT_EQ(mesh.vertices().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(glm::distance(mesh.vertices()[i].position, src.meshes[0].vertices[i].position), 0.0f, 1e-6f) << i;
        EXPECT_NEAR(glm::distance(mesh.vertices()[i].uv, src.meshes[0].vertices[i].uv), 0.0f, 1e-6f) << i;
        EXPECT_NEAR(glm::distance(mesh.vertices()[i].normal, src.meshes[0].vertices[i].normal), 0.0f, 1e-6f) << i;
    }
    EXPECT_EQ(mesh.indices(), src.meshes[0].indices);
    ASSERT_TRUE(mesh.skinned());
    EXPECT_EQ(mesh.skin()[2].joints[0], 1);
    EXPECT_FLOAT_EQ(mesh.skin()[1].weights[1], 0.5f);

    // Metallic-roughness material with its textures, mip-mapped.
    const Material& mat = *m->meshes[0].primitives[0].material;
    EXPECT_FLOAT_EQ(mat.color.g, 0.6f);
    EXPECT_FLOAT_EQ(mat.metallic, 0.25f);
    EXPECT_FLOAT_EQ(mat.roughness, 0.75f);
    ASSERT_TRUE(mat.texture);
    EXPECT_EQ(mat.texture->width(), 2);
    EXPECT_TRUE(mat.texture->mipmaps);
    EXPECT_NEAR(mat.texture->pixel(1, 0).g, 1.0f, 1e-3f);
    ASSERT_TRUE(mat.orm_texture);
    EXPECT_NEAR(mat.orm_texture->pixel(0, 0).g, 200.0f / 255.0f, 1e-3f);

    // Skin and clip.
    ASSERT_EQ(m->skins.size(), 1u);
    EXPECT_NEAR(m->skins[0].inverse_bind[1][3].y, -1.0f, 1e-6f);
    const AnimationClip* bend = m->clip("Bend");
    ASSERT_TRUE(bend);
    EXPECT_FLOAT_EQ(bend->length, 2.0f);
    ASSERT_EQ(bend->tracks.size(), 1u);
    EXPECT_EQ(bend->tracks[0].path, "Armature/Hips/Spine");
    // Our frame mirrors X: a quarter turn about Z comes back as the same turn.
    const Vec3 tip = bend->tracks[0].sample_rotation(2.0f) * Vec3(0, 1, 0);
    EXPECT_NEAR(glm::distance(tip, Vec3(-1, 0, 0)), 0.0f, 1e-5f);
}

TEST(Model, InstancedSkinBendsWithItsBonesAsComputedByHand) {
    const fs::path p = temp_file("strip_inst.glb");
    write_bytes(p, good_bytes());
    ModelRef m = load_model(p.string());
    ASSERT_FALSE(m->placeholder());
    World w;
    GameObject* root = instantiate(*m);
    root->transform()->set_position(Vec3(5, 0, 0));
    Transform* spine = root->transform()->find("Armature/Hips/Spine");
    ASSERT_TRUE(spine);
    auto* r = root->transform()->find("Body")->game_object()->get_component<SkinnedMeshRenderer>();
    ASSERT_TRUE(r);
    ASSERT_EQ(r->bones.size(), 2u);

    auto skinned = [&](std::size_t v) {
        const auto& pal = r->compute_palette();
        const Vertex& x = r->mesh->vertices()[v];
        const SkinWeights& s = r->mesh->skin()[v];
        Vec4 pos(0.0f);
        for (int c = 0; c < 4; ++c) pos += s.weights[c] * (pal[s.joints[c]] * Vec4(x.position, 1.0f));
        return Vec3(pos);
    };
    // Bind pose: the palette is the identity and every vertex stays.
    for (std::size_t v = 0; v < 4; ++v)
        EXPECT_NEAR(glm::distance(skinned(v), r->mesh->vertices()[v].position), 0.0f, 1e-5f) << v;

    // A quarter turn of the spine about Z, by hand: the top vertex (0.3, 2, 0) is one
    // unit above the joint at (0, 1, 0) plus 0.3 across, so it lands at (0, 1, 0) +
    // R(0.3, 1, 0) = (-1, 1.3, 0); the bottom one does not move; a half-weighted vertex
    // at the joint ends halfway between (0.3, 1, 0) and (0, 1.3, 0).
    spine->set_local_rotation(glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1)));
    EXPECT_NEAR(glm::distance(skinned(2), Vec3(-1.0f, 1.3f, 0.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(skinned(0), Vec3(0.3f, 0.0f, 0.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(skinned(1), Vec3(0.15f, 1.15f, 0.0f)), 0.0f, 1e-5f);

    // The clip played by an animator on the root drives the same bone.
    auto c = std::make_shared<AnimatorController>();
    c->add_state("Bend", std::make_shared<AnimationClip>(*m->clip("Bend")), false);
    spine->set_local_rotation(Quat(1, 0, 0, 0));
    auto* a = root->add_component<Animator>();
    a->set_controller(c);
    for (int i = 0; i < 150; ++i) w.step(1.0f / 60.0f);
    EXPECT_NEAR(glm::distance(skinned(2), Vec3(-1.0f, 1.3f, 0.0f)), 0.0f, 1e-3f);
}

TEST(Model, BrokenFilesNameTheFileAndGiveAPlaceholder) {
    using Mutate = std::function<void(tinygltf::Model&, std::vector<unsigned char>&)>;
    struct Case {
        const char* name;
        Mutate mutate;  // on the model before writing, then on the bytes
        const char* says;
    };
    auto model = [](std::function<void(tinygltf::Model&)> f) -> Mutate {
        return [f](tinygltf::Model& g, std::vector<unsigned char>&) { f(g); };
    };
    auto bytes = [](std::function<void(std::vector<unsigned char>&)> f) -> Mutate {
        return [f](tinygltf::Model&, std::vector<unsigned char>& b) { f(b); };
    };
    const Case cases[] = {
        {"garbage", bytes([](auto& b) { b.assign(64, 'x'); }), "not a readable glTF file"},
        {"truncated", bytes([](auto& b) { b.resize(b.size() / 2); }), "not a readable glTF file"},
        {"index_past_vertices", model([](auto& g) {
             // The index buffer's first index points past the four vertices.
             auto& acc = g.accessors[static_cast<std::size_t>(g.meshes[0].primitives[0].indices)];
             auto& bv = g.bufferViews[static_cast<std::size_t>(acc.bufferView)];
             g.buffers[0].data[bv.byteOffset] = 9;
         }),
         "index 9 past its 4 vertices"},
        {"accessor_past_buffer", model([](auto& g) {
             g.accessors[static_cast<std::size_t>(g.meshes[0].primitives[0].attributes["NORMAL"])].count = 4000;
         }),
         "past the end"},
        {"points", model([](auto& g) { g.meshes[0].primitives[0].mode = TINYGLTF_MODE_POINTS; }), "not a triangle list"},
        {"joint_past_skin", model([](auto& g) { g.skins[0].joints.resize(1); }), "uses joint 1 but its skin has 1"},
        {"bad_image", model([](auto& g) {
             auto& bv = g.bufferViews[static_cast<std::size_t>(g.images[0].bufferView)];
             for (std::size_t i = 0; i < 16; ++i) g.buffers[0].data[bv.byteOffset + i] = 0;
         }),
         "cannot be decoded"},
        {"image_view_past_buffer", model([](auto& g) {
             // tinygltf hands this view to the image decoder unchecked.
             g.bufferViews[static_cast<std::size_t>(g.images[0].bufferView)].byteLength += 100000;
         }),
         "image 0 reads past the end of its buffer"},
        {"missing_material", model([](auto& g) { g.meshes[0].primitives[0].material = 7; }), "material 7"},
        {"node_cycle", model([](auto& g) {
             g.nodes[2].children.push_back(1);
             g.scenes[0].nodes = {0, 3};
         }),
         "two parents"},
        {"clip_on_missing_node", model([](auto& g) { g.animations[0].channels[0].target_node = 42; }), "node"},
    };
    for (const Case& c : cases) {
        tinygltf::Model g;
        out::to_gltf(two_bone_strip(), g);
        std::vector<unsigned char> b;
        c.mutate(g, b);
        if (b.empty()) b = out::glb_bytes(g);
        c.mutate(g, b);  // byte mutations act now; model ones already did
        const fs::path p = temp_file(std::string(c.name) + ".glb");
        write_bytes(p, b);
        log::Capture cap;
        ModelRef m = load_model(p.string());
        EXPECT_TRUE(m->placeholder()) << c.name;
        EXPECT_NE(m->error.find(c.says), std::string::npos) << c.name << ": " << m->error;
        EXPECT_EQ(cap.count(log::Level::Error), 1) << c.name;
        EXPECT_TRUE(cap.contains(p.string())) << c.name;
        World w;
        GameObject* go = instantiate(*m);
        auto* box = go->transform()->find("Placeholder");
        ASSERT_TRUE(box) << c.name;
        EXPECT_TRUE(box->game_object()->get_component<MeshRenderer>()) << c.name;
    }

    log::Capture cap;
    ModelRef gone = load_model(temp_file("no_such_model.glb").string());
    EXPECT_TRUE(gone->placeholder());
    EXPECT_NE(gone->error.find("does not exist"), std::string::npos);
    EXPECT_TRUE(cap.contains("no_such_model.glb"));
}
