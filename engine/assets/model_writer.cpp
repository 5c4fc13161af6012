/*
 * Converts engine-side model data into a tinygltf model and serialises it as a binary glTF.
 * to_gltf() goes through materials, meshes, nodes, skins and clips in turn, mirroring X on the
 * way, while add_view(), add_accessor() and add_image() append the raw data to one shared buffer
 * and hand back the indices that link the parts. List positions are kept, so the mesh, material,
 * skin and node indices in the input stay valid in the output. write_glb() runs the whole chain
 * and puts the result on disk.
 */
#include "engine/assets/model_writer.h"

#include <stb_image_write.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

namespace engine::gltf_out {

namespace {
namespace tg = tinygltf;

// Negating X is its own inverse, so the same operation converts in either direction.
Vec3 mirror(Vec3 v) { return Vec3(-v.x, v.y, v.z); }
// A reflection in X keeps turns about X and reverses those about Y and Z: 90 degrees about Y
// becomes -90 degrees about Y.
Quat mirror(Quat q) { return Quat(q.w, q.x, -q.y, -q.z); }
// Reflects on both sides, so the matrix takes mirrored input to mirrored output. Entries with X in
// only one of row and column change sign, including the X translation; the X scale at [0][0] does
// not.
Mat4 mirror(const Mat4& m) {
    Mat4 s(1.0f);
    s[0][0] = -1.0f;
    return s * m * s;
}

// Appends bytes to the one buffer, 4-aligned, and returns the new buffer view.
int add_view(tg::Model& m, const void* data, std::size_t bytes, int target) {
    // Needs buffers[0] to exist already. Padding goes in before the offset is taken, so it belongs
    // to no view: after 5 bytes of data the next view starts at 8. Floats and 32-bit indices need
    // that alignment.
    auto& buf = m.buffers[0].data;
    while (buf.size() % 4) buf.push_back(0);
    tg::BufferView v;
    v.buffer = 0;
    v.byteOffset = buf.size();
    v.byteLength = bytes;
    v.target = target;
    const auto* p = static_cast<const unsigned char*>(data);
    buf.insert(buf.end(), p, p + bytes);
    m.bufferViews.push_back(v);
    return static_cast<int>(m.bufferViews.size() - 1);
}

// Each accessor gets a view of its own, tightly packed, so elem_bytes must equal the size of type
// times component, such as 12 for a float VEC3. The bounds stay empty unless given; glTF demands
// them for positions and for animation times.
int add_accessor(tg::Model& m, const void* data, std::size_t count, int type, int component, std::size_t elem_bytes,
                 int target, std::vector<double> min = {}, std::vector<double> max = {}) {
    tg::Accessor a;
    a.bufferView = add_view(m, data, count * elem_bytes, target);
    a.count = count;
    a.type = type;
    a.componentType = component;
    a.minValues = std::move(min);
    a.maxValues = std::move(max);
    m.accessors.push_back(a);
    return static_cast<int>(m.accessors.size() - 1);
}

// Returns the texture's index, not the image's, since materials refer to textures. With no PNG it
// returns -1, which tinygltf takes as no texture. The encoded bytes are embedded unchanged.
int add_image(tg::Model& m, const std::vector<std::uint8_t>& png, const std::string& name) {
    if (png.empty()) return -1;
    tg::Image im;
    im.name = name;
    im.mimeType = "image/png";
    im.bufferView = add_view(m, png.data(), png.size(), 0);
    m.images.push_back(im);
    tg::Texture t;
    t.source = static_cast<int>(m.images.size() - 1);
    // The single sampler that to_gltf() adds before any material.
    t.sampler = 0;
    m.textures.push_back(t);
    return static_cast<int>(m.textures.size() - 1);
}
}  // namespace

std::vector<std::uint8_t> png_bytes(int width, int height, const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> out;
    // stb delivers the encoded data through the callback, which appends to the vector passed as
    // context, so it works for any number of calls. The source must hold width * height * 4 bytes,
    // with no padding between rows.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* o = static_cast<std::vector<std::uint8_t>*>(ctx);
            const auto* p = static_cast<const std::uint8_t*>(data);
            o->insert(o->end(), p, p + size);
        },
        &out, width, height, 4, rgba.data(), width * 4);
    return out;
}

void to_gltf(const ModelData& in, tg::Model& m) {
    // Whatever the caller's model held is dropped, so indices start from zero.
    m = tg::Model{};
    m.asset.version = "2.0";
    m.asset.generator = "overrun asset tools";
    // Must come before the first add_view(), which writes to buffer 0.
    m.buffers.emplace_back();
    tg::Sampler smp;
    smp.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR;
    smp.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
    m.samplers.push_back(smp);

    for (const MaterialData& md : in.materials) {
        tg::Material mat;
        mat.name = md.name;
        mat.pbrMetallicRoughness.baseColorFactor = {md.color.r, md.color.g, md.color.b, md.color.a};
        mat.pbrMetallicRoughness.metallicFactor = md.metallic;
        mat.pbrMetallicRoughness.roughnessFactor = md.roughness;
        mat.pbrMetallicRoughness.baseColorTexture.index = add_image(m, md.base_png, md.name + "_base");
        mat.normalTexture.index = add_image(m, md.normal_png, md.name + "_normal");
        // One image serves two slots: glTF reads occlusion from red, roughness from green and
        // metalness from blue, so it is embedded once and referenced twice.
        const int orm = add_image(m, md.orm_png, md.name + "_orm");
        mat.pbrMetallicRoughness.metallicRoughnessTexture.index = orm;
        mat.occlusionTexture.index = orm;
        if (md.blend != MaterialData::Blend::Opaque) mat.alphaMode = "BLEND";
        // Core glTF has no additive mode, so the flag travels in the extras and a reader that
        // ignores it still blends by alpha.
        if (md.blend == MaterialData::Blend::Additive) {
            tg::Value::Object extras;
            extras["additive"] = tg::Value(true);
            mat.extras = tg::Value(extras);
        }
        if (md.unlit) {
            mat.extensions["KHR_materials_unlit"] = tg::Value(tg::Value::Object{});
            // The extension is listed once per file, however many materials use it.
            if (std::find(m.extensionsUsed.begin(), m.extensionsUsed.end(), "KHR_materials_unlit") == m.extensionsUsed.end())
                m.extensionsUsed.push_back("KHR_materials_unlit");
        }
        m.materials.push_back(mat);
    }

    for (const MeshData& md : in.meshes) {
        const std::size_t n = md.vertices.size();
        std::vector<float> pos(n * 3), nrm(n * 3), uv(n * 2);
        // Starts inverted so the first vertex sets both ends. The bounds are taken after
        // mirroring, since they must describe the positions as stored.
        Vec3 lo(1e30f), hi(-1e30f);
        for (std::size_t i = 0; i < n; ++i) {
            const Vec3 p = mirror(md.vertices[i].position), q = mirror(md.vertices[i].normal);
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
            // Copies 12 bytes, relying on Vec3 being three packed floats.
            std::memcpy(&pos[i * 3], &p[0], 12);
            std::memcpy(&nrm[i * 3], &q[0], 12);
            uv[i * 2] = md.vertices[i].uv.x;
            // glTF's V runs downward from the top: 0.25 here is written as 0.75.
            uv[i * 2 + 1] = 1.0f - md.vertices[i].uv.y;
        }
        std::vector<std::uint32_t> idx = md.indices;
        // Mirroring reverses the winding, so each triangle swaps its last two corners, 0 1 2
        // becoming 0 2 1, to keep its front face.
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3) std::swap(idx[i + 1], idx[i + 2]);
        tg::Primitive p;
        p.mode = TINYGLTF_MODE_TRIANGLES;
        p.material = md.material;
        p.attributes["POSITION"] = add_accessor(m, pos.data(), n, TINYGLTF_TYPE_VEC3, TINYGLTF_COMPONENT_TYPE_FLOAT, 12,
                                                TINYGLTF_TARGET_ARRAY_BUFFER, {lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z});
        p.attributes["NORMAL"] = add_accessor(m, nrm.data(), n, TINYGLTF_TYPE_VEC3, TINYGLTF_COMPONENT_TYPE_FLOAT, 12,
                                              TINYGLTF_TARGET_ARRAY_BUFFER);
        p.attributes["TEXCOORD_0"] = add_accessor(m, uv.data(), n, TINYGLTF_TYPE_VEC2, TINYGLTF_COMPONENT_TYPE_FLOAT, 8,
                                                  TINYGLTF_TARGET_ARRAY_BUFFER);
        if (!md.skin.empty()) {
            // Both arrays start at zero and cover every vertex, because all attributes of a
            // primitive need the same count. Vertices past the end of md.skin keep zero joints and
            // weights.
            std::vector<std::uint16_t> j(n * 4);
            std::vector<float> w(n * 4);
            for (std::size_t i = 0; i < n && i < md.skin.size(); ++i)
                for (int c = 0; c < 4; ++c) {
                    j[i * 4 + static_cast<std::size_t>(c)] = md.skin[i].joints[c];
                    w[i * 4 + static_cast<std::size_t>(c)] = md.skin[i].weights[c];
                }
            p.attributes["JOINTS_0"] = add_accessor(m, j.data(), n, TINYGLTF_TYPE_VEC4,
                                                    TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, 8, TINYGLTF_TARGET_ARRAY_BUFFER);
            p.attributes["WEIGHTS_0"] = add_accessor(m, w.data(), n, TINYGLTF_TYPE_VEC4, TINYGLTF_COMPONENT_TYPE_FLOAT, 16,
                                                     TINYGLTF_TARGET_ARRAY_BUFFER);
        }
        p.indices = add_accessor(m, idx.data(), idx.size(), TINYGLTF_TYPE_SCALAR, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, 4,
                                 TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        tg::Mesh mesh;
        mesh.name = md.name;
        mesh.primitives.push_back(p);
        m.meshes.push_back(mesh);
    }

    tg::Scene scene;
    // Nodes are appended in input order, so output index i is input index i and the joints and
    // channel targets below need no remapping.
    for (std::size_t i = 0; i < in.nodes.size(); ++i) {
        const NodeData& nd = in.nodes[i];
        tg::Node node;
        node.name = nd.name;
        node.mesh = nd.mesh;
        node.skin = nd.skin;
        const Vec3 t = mirror(nd.position);
        const Quat r = mirror(nd.rotation);
        // Parts equal to glTF's defaults are left out. Scale is written as it is, because scaling
        // along the axes is unaffected by mirroring X.
        if (t != Vec3(0.0f)) node.translation = {t.x, t.y, t.z};
        if (r != Quat(1, 0, 0, 0)) node.rotation = {r.x, r.y, r.z, r.w};
        if (nd.scale != Vec3(1.0f)) node.scale = {nd.scale.x, nd.scale.y, nd.scale.z};
        m.nodes.push_back(node);
        // A node with no parent becomes a scene root. Otherwise the parent must already be in
        // m.nodes, which is why parents have to precede children.
        if (nd.parent < 0)
            scene.nodes.push_back(static_cast<int>(i));
        else
            m.nodes[static_cast<std::size_t>(nd.parent)].children.push_back(static_cast<int>(i));
    }
    m.scenes.push_back(scene);
    m.defaultScene = 0;

    for (const SkinData& sd : in.skins) {
        tg::Skin s;
        s.name = sd.name;
        s.joints = sd.joints;
        std::vector<float> ibm(sd.inverse_bind.size() * 16);
        for (std::size_t k = 0; k < sd.inverse_bind.size(); ++k) {
            const Mat4 mm = mirror(sd.inverse_bind[k]);
            // 64 bytes are 16 floats; glm and glTF both store matrices by column, so no transpose
            // is needed.
            std::memcpy(&ibm[k * 16], &mm[0][0], 64);
        }
        s.inverseBindMatrices = add_accessor(m, ibm.data(), sd.inverse_bind.size(), TINYGLTF_TYPE_MAT4,
                                             TINYGLTF_COMPONENT_TYPE_FLOAT, 64, 0);
        m.skins.push_back(s);
    }

    for (const ClipData& cd : in.clips) {
        tg::Animation a;
        a.name = cd.name;
        for (const ChannelData& ch : cd.channels) {
            // The latest key becomes the accessor's upper bound: times 0, 0.5 and 1.25 give 1.25.
            float tmax = 0.0f;
            for (float t : ch.times) tmax = std::max(tmax, t);
            const int input = add_accessor(m, ch.times.data(), ch.times.size(), TINYGLTF_TYPE_SCALAR,
                                           TINYGLTF_COMPONENT_TYPE_FLOAT, 4, 0, {0.0}, {tmax});
            const bool rot = ch.path == ChannelData::Rotation;
            std::vector<float> vals;
            for (const Vec4& v : ch.values) {
                if (rot) {
                    // Keys hold x, y, z, w but the Quat constructor takes w first; the result goes
                    // back out as x, y, z, w, the order glTF uses.
                    const Quat q = mirror(Quat(v.w, v.x, v.y, v.z));
                    vals.insert(vals.end(), {q.x, q.y, q.z, q.w});
                } else if (ch.path == ChannelData::Translation) {
                    const Vec3 t = mirror(Vec3(v));
                    vals.insert(vals.end(), {t.x, t.y, t.z});
                } else {
                    vals.insert(vals.end(), {v.x, v.y, v.z});
                }
            }
            // Linear interpolation pairs keys one to one, so a channel needs as many values as
            // times. Rotations take 16 bytes per key, the others 12.
            const int output = add_accessor(m, vals.data(), ch.values.size(), rot ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3,
                                            TINYGLTF_COMPONENT_TYPE_FLOAT, rot ? 16 : 12, 0);
            tg::AnimationSampler s;
            s.input = input;
            s.output = output;
            s.interpolation = "LINEAR";
            a.samplers.push_back(s);
            tg::AnimationChannel c;
            // Every channel gets its own sampler, the one just added.
            c.sampler = static_cast<int>(a.samplers.size() - 1);
            c.target_node = ch.node;
            c.target_path = rot ? "rotation" : ch.path == ChannelData::Translation ? "translation" : "scale";
            a.channels.push_back(c);
        }
        m.animations.push_back(a);
    }
}

std::vector<unsigned char> glb_bytes(const tg::Model& m) {
    tg::TinyGLTF w;
    std::ostringstream os;
    // The last two arguments select compact JSON and the binary container.
    w.WriteGltfSceneToStream(&m, os, false, true);
    const std::string s = os.str();
    return std::vector<unsigned char>(s.begin(), s.end());
}

bool write_glb(const ModelData& in, const std::string& path, std::string* error) {
    tg::Model m;
    to_gltf(in, m);
    // The bytes are complete before the file is opened, since opening it truncates what was at the
    // path.
    const auto bytes = glb_bytes(m);
    std::ofstream f(path, std::ios::binary);
    if (!f) {
        // A caller not interested in the reason may pass null for error.
        if (error) *error = "cannot open " + path + " for writing";
        return false;
    }
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace engine::gltf_out
