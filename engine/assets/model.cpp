/*
 * Turns a glTF file, or its bytes in memory, into the engine's own Model: materials, meshes, a
 * node tree, skins and clips, with geometry and motion mirrored in X to suit the engine's frame.
 * tinygltf parses the input, then convert() runs the steps of one Loader in a fixed order, because
 * later steps index into the lists that earlier ones filled. Accessor data is read through
 * AccessorReader, which checks its range against the buffer before handing out numbers. Broken
 * content raises Bad, and the caller then receives a drawable placeholder model carrying the error
 * text instead of a null. model() adds a cache by path that is shared between threads.
 */
#include "engine/assets/model.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <tiny_gltf.h>

#include <glm/gtx/matrix_decompose.hpp>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <span>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/platform/image_file.h"
#include "engine/render/texture.h"

namespace engine {

// Linear search in node order. Names need not be unique, so the first match wins; -1 means no node
// has the name.
int Model::find_node(std::string_view n) const {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == n) return static_cast<int>(i);
    return -1;
}

// Walks from the node up to its root and puts each name in front, so hand under arm under body
// gives "body/arm/hand". A negative node gives an empty path. The walk ends only if the parent
// links have no cycle, which Loader::nodes() checks before animations() calls this.
std::string Model::node_path(int node) const {
    std::string path;
    for (int n = node; n >= 0; n = nodes[static_cast<std::size_t>(n)].parent)
        path = path.empty() ? nodes[static_cast<std::size_t>(n)].name : nodes[static_cast<std::size_t>(n)].name + "/" + path;
    return path;
}

// The pointer is borrowed from the shared clip in the model and is valid while something keeps
// that clip alive. With equal names the first clip is returned, and null if there is none.
const AnimationClip* Model::clip(std::string_view n) const {
    for (const auto& c : clips)
        if (c->name == n) return c.get();
    return nullptr;
}

namespace {

namespace tg = tinygltf;

// What is wrong with the file; caught once at the top and reported with its name.
struct Bad : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// glTF's frame to ours: mirror X.
Vec3 mirror(Vec3 v) { return Vec3(-v.x, v.y, v.z); }
// A mirror keeps the turn about its own axis and reverses the other two, so y and z change sign. A
// quarter turn about Y, (w 0.707, y 0.707), becomes y -0.707, a quarter turn the other way, while
// a turn about X stays as it was.
Quat mirror(Quat q) { return Quat(q.w, q.x, -q.y, -q.z); }
// The mirror is its own inverse, so s * m * s is the same transform expressed in the mirrored
// frame. Products survive it: mirror(a) * mirror(b) equals mirror(a * b), which keeps node and
// inverse bind matrices consistent. The determinant keeps its sign, so no negative scale is
// introduced.
Mat4 mirror(const Mat4& m) {
    Mat4 s(1.0f);
    s[0][0] = -1.0f;
    return s * m * s;
}

// Images of a model file come from outside like any download: sizes are checked before
// a pixel is decoded.
DecodedImage decode_png(const unsigned char* bytes, std::size_t size) {
    // At most 4096 pixels a side and 64 MiB (64 * 1048576 bytes) of encoded data. Both ways an
    // image can arrive pass through here, so a new limit belongs here too.
    ImageLimits limits;
    limits.max_width = limits.max_height = 4096;
    limits.max_file_bytes = 64u << 20;
    return engine::decode_image(std::span<const std::uint8_t>(bytes, size), limits);
}

// tinygltf hands an embedded image's buffer view over without checking that the view
// lies inside its buffer, so those are decoded later (Loader::image) after that check;
// images from a URI arrive as whole files and are decoded here.
bool decode_image(tg::Image* image, const int index, std::string* err, std::string*, int, int,
                  const unsigned char* bytes, int size, void*) {
    // Success is reported without any pixels. The image keeps its bufferView index, which is how
    // Loader::texture() knows that it still has to decode it.
    if (image->bufferView >= 0) return true;
    // A negative size is raised to 0 first; cast directly to size_t it would become an enormous
    // length.
    DecodedImage d = decode_png(bytes, static_cast<std::size_t>(std::max(size, 0)));
    if (!d.ok()) {
        if (err) *err += "image " + std::to_string(index) + " cannot be decoded (" + d.error + ")";
        return false;
    }
    image->width = d.width;
    image->height = d.height;
    // The decoder delivers four channels of 8 bits whatever the file held, so the description is
    // set to match. Loader::texture() relies on this when it expects width * height * 4 bytes.
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image->image = std::move(d.rgba);
    return true;
}

// Elements of an accessor as floats (normalised integers scaled to 0..1 / -1..1).
class AccessorReader {
public:
    // Follows accessor to buffer view to buffer, checking each index before it is used, and then
    // checks the byte range once for all elements. That is why get() and index() can read without
    // further tests. `what` begins the error messages and is kept as a pointer, so it must outlive
    // the reader, as must the model.
    AccessorReader(const tg::Model& m, int index, const char* what) {
        if (index < 0 || index >= static_cast<int>(m.accessors.size()))
            throw Bad(std::string(what) + " refers to accessor " + std::to_string(index) + ", which does not exist");
        acc_ = &m.accessors[static_cast<std::size_t>(index)];
        what_ = what;
        comps_ = tg::GetNumComponentsInType(static_cast<std::uint32_t>(acc_->type));
        csize_ = tg::GetComponentSizeInBytes(static_cast<std::uint32_t>(acc_->componentType));
        if (comps_ <= 0 || csize_ <= 0) throw Bad(std::string(what) + " has an unknown element type");
        if (acc_->bufferView < 0 || acc_->bufferView >= static_cast<int>(m.bufferViews.size()))
            throw Bad(std::string(what) + " has no buffer view");
        const tg::BufferView& bv = m.bufferViews[static_cast<std::size_t>(acc_->bufferView)];
        if (bv.buffer < 0 || bv.buffer >= static_cast<int>(m.buffers.size()))
            throw Bad(std::string(what) + "'s buffer view refers to a missing buffer");
        const auto& buf = m.buffers[static_cast<std::size_t>(bv.buffer)].data;
        const std::size_t elem = static_cast<std::size_t>(comps_ * csize_);
        // A stride of 0 means the elements are tightly packed, so the step is then the element
        // size.
        stride_ = bv.byteStride ? bv.byteStride : elem;
        // The last element needs only its own bytes, not a full stride. Ten 3-float positions (12
        // bytes each) at offset 12 in a 32-byte stride need 12 + 32 * 9 + 12 = 312 bytes, not 332;
        // asking for full strides would refuse valid interleaved data. An empty accessor needs
        // nothing, and the test also keeps count - 1 from wrapping.
        const std::size_t need = acc_->count == 0 ? 0 : acc_->byteOffset + stride_ * (acc_->count - 1) + elem;
        // Two separate limits: the view must end inside the buffer, and the elements must end
        // inside the view.
        if (bv.byteOffset + bv.byteLength > buf.size() || need > bv.byteLength)
            throw Bad(std::string(what) + " reads past the end of its buffer");
        data_ = buf.data() + bv.byteOffset + acc_->byteOffset;
    }
    std::size_t count() const { return acc_->count; }
    int components() const { return comps_; }
    // Compares the glTF element type, such as VEC3, and not the component type; get() and index()
    // judge the latter when they read. Callers use it before reading a fixed number of components.
    void expect(int type, const char* type_name) const {
        if (acc_->type != type) throw Bad(std::string(what_) + " is not " + type_name);
    }
    // Reads component c of element i. Neither is checked here: the constructor's range check
    // covers i below count() and c below components(). Values are copied out with memcpy because
    // the address in the byte buffer need not be aligned for the type.
    float get(std::size_t i, int c) const {
        const unsigned char* p = data_ + i * stride_ + static_cast<std::size_t>(c * csize_);
        switch (acc_->componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                std::memcpy(&f, p, 4);
                return f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return acc_->normalized ? p[0] / 255.0f : p[0];
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                auto v = static_cast<float>(static_cast<signed char>(p[0]));
                // Signed types have one more negative step than positive ones: -128 / 127 is about
                // -1.008, so it is clamped to -1. The 16-bit case below does the same with -32768.
                return acc_->normalized ? std::max(v / 127.0f, -1.0f) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t v;
                std::memcpy(&v, p, 2);
                return acc_->normalized ? v / 65535.0f : static_cast<float>(v);
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                std::int16_t v;
                std::memcpy(&v, p, 2);
                return acc_->normalized ? std::max(v / 32767.0f, -1.0f) : static_cast<float>(v);
            }
            default: throw Bad(std::string(what_) + " has components glTF does not allow here");
        }
    }
    // Whole numbers for vertex indices and joints. It is separate from get() because a float
    // cannot hold every 32-bit index exactly: above 16777216 neighbouring values merge. The
    // normalized flag plays no part, and signed or float components are refused.
    std::uint32_t index(std::size_t i, int c = 0) const {
        const unsigned char* p = data_ + i * stride_ + static_cast<std::size_t>(c * csize_);
        switch (acc_->componentType) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return p[0];
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t v;
                std::memcpy(&v, p, 2);
                return v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                std::uint32_t v;
                std::memcpy(&v, p, 4);
                return v;
            }
            default: throw Bad(std::string(what_) + " must hold unsigned integers");
        }
    }

private:
    const tg::Accessor* acc_ = nullptr;
    const char* what_ = "";
    // First byte of element 0, with the offsets of the view and the accessor already added.
    const unsigned char* data_ = nullptr;
    // Bytes from the start of one element to the start of the next.
    std::size_t stride_ = 0;
    // Components per element and bytes per component: 3 and 4 for float positions.
    int comps_ = 0, csize_ = 0;
};

// Carries one conversion from the parsed file `g` to the engine model `out`. Both are references
// and must outlive it. Lists in `out` keep the order of the file, so a glTF index for a material,
// mesh, node or skin is also the index there.
struct Loader {
    const tg::Model& g;
    Model& out;
    std::vector<TextureRef> textures;  // by glTF texture index, built on first use

    // A negative index means the material has no such map and gives null. Otherwise the texture is
    // built once and the slot reused, so materials that name the same index share one Texture. The
    // vector must already have one slot for each glTF texture; convert() sizes it.
    TextureRef texture(int index, const char* what) {
        if (index < 0) return nullptr;
        if (index >= static_cast<int>(g.textures.size()))
            throw Bad(std::string(what) + " refers to texture " + std::to_string(index) + ", which does not exist");
        auto& slot = textures[static_cast<std::size_t>(index)];
        if (slot) return slot;
        const tg::Texture& t = g.textures[static_cast<std::size_t>(index)];
        if (t.source < 0 || t.source >= static_cast<int>(g.images.size()))
            throw Bad(std::string(what) + "'s texture has no image");
        const tg::Image& im = g.images[static_cast<std::size_t>(t.source)];
        int w = im.width, h = im.height;
        // Copied because the parsed model is const and several textures may use the same image.
        std::vector<std::uint8_t> px = im.image;
        // An embedded image that decode_image() left alone. Its range is tested first, including
        // the case where offset plus length wraps round and would look small, and only then are
        // the bytes decoded.
        if (im.bufferView >= 0) {
            if (im.bufferView >= static_cast<int>(g.bufferViews.size())) throw Bad("an image refers to a missing buffer view");
            const tg::BufferView& bv = g.bufferViews[static_cast<std::size_t>(im.bufferView)];
            if (bv.buffer < 0 || bv.buffer >= static_cast<int>(g.buffers.size()) ||
                bv.byteOffset + bv.byteLength > g.buffers[static_cast<std::size_t>(bv.buffer)].data.size() ||
                bv.byteOffset + bv.byteLength < bv.byteOffset)
                throw Bad("image " + std::to_string(t.source) + " reads past the end of its buffer");
            DecodedImage d = decode_png(g.buffers[static_cast<std::size_t>(bv.buffer)].data.data() + bv.byteOffset, bv.byteLength);
            if (!d.ok()) throw Bad("image " + std::to_string(t.source) + " cannot be decoded (" + d.error + ")");
            w = d.width;
            h = d.height;
            px = std::move(d.rgba);
        }
        // The pixel buffer must cover the stated size before both are handed to Texture: 256 by
        // 128 needs 131072 bytes. Multiplying as size_t avoids overflow in int.
        if (w <= 0 || h <= 0 || px.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4)
            throw Bad(std::string(what) + "'s image " + std::to_string(t.source) + " has no pixels");
        slot = std::make_shared<Texture>(w, h, std::move(px), out.name + "/" + (im.name.empty() ? std::to_string(t.source) : im.name));
        slot->mipmaps = true;
        slot->repeat = true;
        // Without a valid sampler the texture repeats, which is glTF's default. Only the
        // horizontal wrap is looked at, and mirrored repeat counts as repeat.
        if (t.sampler >= 0 && t.sampler < static_cast<int>(g.samplers.size()))
            slot->repeat = g.samplers[static_cast<std::size_t>(t.sampler)].wrapS != TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
        return slot;
    }

    // Must run before meshes(), because primitives take their material from this list by index.
    // One material is pushed for each in the file, even a plain one, so that the indices stay
    // aligned.
    void materials() {
        for (const tg::Material& gm : g.materials) {
            auto m = std::make_shared<Material>(gm.name.empty() ? "Material" : gm.name);
            const auto& pbr = gm.pbrMetallicRoughness;
            if (pbr.baseColorFactor.size() == 4)
                m->color = Vec4(static_cast<float>(pbr.baseColorFactor[0]), static_cast<float>(pbr.baseColorFactor[1]),
                                static_cast<float>(pbr.baseColorFactor[2]), static_cast<float>(pbr.baseColorFactor[3]));
            m->metallic = static_cast<float>(pbr.metallicFactor);
            m->roughness = static_cast<float>(pbr.roughnessFactor);
            m->texture = texture(pbr.baseColorTexture.index, "material's base colour");
            m->normal_texture = texture(gm.normalTexture.index, "material's normal map");
            // One map in the shader: occlusion is read from R only when the file packs it into the
            // metal-roughness image (the usual export) or has no metal-roughness map at all.
            const int mr = pbr.metallicRoughnessTexture.index, oc = gm.occlusionTexture.index;
            m->orm_texture = texture(mr, "material's metal-roughness map");
            // Two textures may wrap one image, so sources are compared as well as indices. With
            // metal-roughness texture 2 and occlusion texture 5 both on image 1, the map is packed
            // and the strength applies; if texture 5 uses image 4 the strength is 0 and that
            // occlusion map is not used. The range tests come before the lookups.
            const bool packed = oc >= 0 && oc < static_cast<int>(g.textures.size()) && mr >= 0 &&
                                mr < static_cast<int>(g.textures.size()) &&
                                (oc == mr || g.textures[static_cast<std::size_t>(oc)].source ==
                                                 g.textures[static_cast<std::size_t>(mr)].source);
            m->occlusion_strength = packed ? static_cast<float>(gm.occlusionTexture.strength) : 0.0f;
            // With no metal-roughness map the single map slot is free for a separate occlusion
            // map. The flag is cleared so that its other channels are not taken for metal and
            // roughness. If there is no occlusion map either, the slot stays null and the strength
            // 0.
            if (!m->orm_texture) {
                m->orm_texture = texture(oc, "material's occlusion map");
                m->orm_metal_roughness = false;
                m->occlusion_strength = m->orm_texture ? static_cast<float>(gm.occlusionTexture.strength) : 0.0f;
            }
            // Other alpha modes, MASK included, leave the material in its default queue.
            if (gm.alphaMode == "BLEND") m->render_queue = Material::kTransparentQueue;
            m->unlit = gm.extensions.count("KHR_materials_unlit") > 0;
            if (gm.extras.IsObject() && gm.extras.Has("additive") && gm.extras.Get("additive").IsBool())
                // Light added to what lies behind (a flash); only on a blended surface.
                m->additive = gm.alphaMode == "BLEND" && gm.extras.Get("additive").Get<bool>();
            m->set_float("_Progress", 1.0f);
            out.materials.push_back(std::move(m));
        }
    }

    // Builds one drawable piece: reads the attributes into a vertex array, checks that each has as
    // many entries as there are positions, then adds the indices and any skin. Anything
    // inconsistent raises Bad, which makes the whole model a placeholder and not just this piece.
    ModelPrimitive primitive(const tg::Primitive& p, const std::string& mesh_name) {
        if (p.mode != TINYGLTF_MODE_TRIANGLES)
            throw Bad("mesh '" + mesh_name + "' has a primitive that is not a triangle list (mode " +
                      std::to_string(p.mode) + ")");
        // Accessor index of an attribute, or -1 when the primitive lacks it.
        auto attr = [&](const char* n) {
            auto it = p.attributes.find(n);
            return it == p.attributes.end() ? -1 : it->second;
        };
        if (attr("POSITION") < 0) throw Bad("mesh '" + mesh_name + "' has a primitive without positions");
        AccessorReader pos(g, attr("POSITION"), "a mesh's positions");
        pos.expect(TINYGLTF_TYPE_VEC3, "3-vectors");
        const std::size_t n = pos.count();
        std::vector<Vertex> v(n);
        for (std::size_t i = 0; i < n; ++i) v[i].position = mirror(Vec3(pos.get(i, 0), pos.get(i, 1), pos.get(i, 2)));
        if (attr("NORMAL") >= 0) {
            AccessorReader nr(g, attr("NORMAL"), "a mesh's normals");
            nr.expect(TINYGLTF_TYPE_VEC3, "3-vectors");
            if (nr.count() != n) throw Bad("mesh '" + mesh_name + "' has normals for a different number of vertices");
            for (std::size_t i = 0; i < n; ++i) v[i].normal = mirror(Vec3(nr.get(i, 0), nr.get(i, 1), nr.get(i, 2)));
        } else {
            // Without normals in the file each vertex points straight up; none are computed from
            // the triangles.
            for (auto& x : v) x.normal = Vec3(0, 1, 0);
        }
        if (attr("TEXCOORD_0") >= 0) {
            AccessorReader uv(g, attr("TEXCOORD_0"), "a mesh's texture coordinates");
            uv.expect(TINYGLTF_TYPE_VEC2, "2-vectors");
            if (uv.count() != n) throw Bad("mesh '" + mesh_name + "' has texture coordinates for a different number of vertices");
            // glTF counts v from the top of the image, so it is flipped: 0.25 becomes 0.75.
            for (std::size_t i = 0; i < n; ++i) v[i].uv = Vec2(uv.get(i, 0), 1.0f - uv.get(i, 1));
        }
        std::vector<std::uint32_t> idx;
        if (p.indices >= 0) {
            AccessorReader ia(g, p.indices, "a mesh's indices");
            idx.resize(ia.count());
            for (std::size_t i = 0; i < idx.size(); ++i) {
                idx[i] = ia.index(i);
                // Checked here because the mesh and its coarser versions use these numbers to
                // address vertices. With 4 vertices the highest valid index is 3.
                if (idx[i] >= n)
                    throw Bad("mesh '" + mesh_name + "' has index " + std::to_string(idx[i]) + " past its " +
                              std::to_string(n) + " vertices");
            }
        } else {
            // No index list means the vertices are used in order, three to a triangle. Writing
            // that order out lets the multiple-of-three test and the winding swap serve both
            // cases.
            idx.resize(n);
            for (std::size_t i = 0; i < n; ++i) idx[i] = static_cast<std::uint32_t>(i);
        }
        if (idx.size() % 3) throw Bad("mesh '" + mesh_name + "' has a triangle list that is not a multiple of three");
        // Mirroring turns the winding round.
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3) std::swap(idx[i + 1], idx[i + 2]);
        auto mesh = std::make_shared<Mesh>(mesh_name, std::move(v), std::move(idx));
        if (attr("JOINTS_0") >= 0) {
            if (attr("WEIGHTS_0") < 0) throw Bad("mesh '" + mesh_name + "' has joints but no weights");
            AccessorReader j(g, attr("JOINTS_0"), "a mesh's joints");
            AccessorReader w(g, attr("WEIGHTS_0"), "a mesh's weights");
            j.expect(TINYGLTF_TYPE_VEC4, "4-vectors");
            w.expect(TINYGLTF_TYPE_VEC4, "4-vectors");
            if (j.count() != n || w.count() != n)
                throw Bad("mesh '" + mesh_name + "' has joints or weights for a different number of vertices");
            std::vector<SkinWeights> sk(n);
            for (std::size_t i = 0; i < n; ++i) {
                float sum = 0.0f;
                for (int c = 0; c < 4; ++c) {
                    const std::uint32_t ji = j.index(i, c);
                    // Joints are stored in 16 bits; without the test 65536 would silently become
                    // joint 0. Whether the number fits the skin is checked in skins(), since a
                    // mesh does not know its skin yet.
                    if (ji > 0xffff) throw Bad("mesh '" + mesh_name + "' names a joint past 65535");
                    sk[i].joints[c] = static_cast<std::uint16_t>(ji);
                    // Negative weights count as 0, so they can neither cancel out others in the
                    // sum nor push a vertex the wrong way.
                    sk[i].weights[c] = std::max(0.0f, w.get(i, c));
                    sum += sk[i].weights[c];
                }
                // A vertex without any weight is bound fully to its first joint, which also avoids
                // dividing by zero just below.
                if (sum <= 1e-6f) {
                    sk[i].weights[0] = 1.0f;
                    sum = 1.0f;
                }
                // Scales the four weights to a total of 1: 0.5 and 0.25 have the sum 0.75 and
                // become about 0.667 and 0.333. Otherwise the blended vertex would shrink towards
                // the origin.
                for (float& x : sk[i].weights) x /= sum;
            }
            mesh->set_skin(std::move(sk));
        }
        // Coarser stand-ins for the renderer to draw far away and in small views.
        mesh->build_lods();
        ModelPrimitive out_p;
        out_p.mesh = std::move(mesh);
        if (p.material >= 0) {
            if (p.material >= static_cast<int>(out.materials.size()))
                throw Bad("mesh '" + mesh_name + "' refers to material " + std::to_string(p.material) + ", which does not exist");
            out_p.material = out.materials[static_cast<std::size_t>(p.material)];
        } else {
            // A primitive that names no material gets a new one of its own, which is not listed in
            // out.materials.
            out_p.material = std::make_shared<Material>("Default");
        }
        return out_p;
    }

    // Needs the materials to be finished. Unnamed meshes are named by index, such as "mesh3", and
    // that name then appears in the error messages of their primitives.
    void meshes() {
        for (std::size_t mi = 0; mi < g.meshes.size(); ++mi) {
            const tg::Mesh& gm = g.meshes[mi];
            ModelMesh m;
            m.name = gm.name.empty() ? "mesh" + std::to_string(mi) : gm.name;
            for (const auto& p : gm.primitives) m.primitives.push_back(primitive(p, m.name));
            out.meshes.push_back(std::move(m));
        }
    }

    // Copies the transforms, links parents with children, and proves that the result is a forest
    // before it picks the roots. It runs after meshes(), whose list it checks mesh indices
    // against; skins are checked against the file because they are not converted yet.
    void nodes() {
        const int count = static_cast<int>(g.nodes.size());
        // Sized before the loop because a child may come later in the list than its parent, and
        // its parent link is written straight away.
        out.nodes.resize(g.nodes.size());
        for (int i = 0; i < count; ++i) {
            const tg::Node& gn = g.nodes[static_cast<std::size_t>(i)];
            ModelNode& n = out.nodes[static_cast<std::size_t>(i)];
            n.name = gn.name.empty() ? "node" + std::to_string(i) : gn.name;
            if (gn.matrix.size() == 16) {
                Mat4 m;
                // Both glTF and glm store matrices by column, so k / 4 is the column and k % 4 the
                // row: element 13 goes to m[3][1], the Y translation.
                for (int k = 0; k < 16; ++k) m[k / 4][k % 4] = static_cast<float>(gn.matrix[static_cast<std::size_t>(k)]);
                m = mirror(m);
                Vec3 skew;
                Vec4 persp;
                // Mirrored as a whole first, then split into position, rotation and scale. Skew
                // and perspective are required outputs of the call and are dropped.
                glm::decompose(m, n.scale, n.rotation, n.position, skew, persp);
            } else {
                if (gn.translation.size() == 3)
                    n.position = mirror(Vec3(static_cast<float>(gn.translation[0]), static_cast<float>(gn.translation[1]),
                                             static_cast<float>(gn.translation[2])));
                // glTF stores x, y, z, w while Quat takes w first, hence index 3 in front.
                // Normalising removes rounding from the file.
                if (gn.rotation.size() == 4)
                    n.rotation = glm::normalize(mirror(Quat(static_cast<float>(gn.rotation[3]), static_cast<float>(gn.rotation[0]),
                                                            static_cast<float>(gn.rotation[1]), static_cast<float>(gn.rotation[2]))));
                // Scale factors lie along the node's own axes, so mirroring leaves them unchanged.
                if (gn.scale.size() == 3)
                    n.scale = Vec3(static_cast<float>(gn.scale[0]), static_cast<float>(gn.scale[1]), static_cast<float>(gn.scale[2]));
            }
            if (gn.mesh >= static_cast<int>(out.meshes.size()))
                throw Bad("node '" + n.name + "' refers to mesh " + std::to_string(gn.mesh) + ", which does not exist");
            if (gn.skin >= static_cast<int>(g.skins.size()))
                throw Bad("node '" + n.name + "' refers to skin " + std::to_string(gn.skin) + ", which does not exist");
            n.mesh = gn.mesh;
            n.skin = gn.skin;
            for (int c : gn.children) {
                if (c < 0 || c >= count) throw Bad("node '" + n.name + "' has a child " + std::to_string(c) + " that does not exist");
                // A parent already set means another node, or this one through a repeated entry,
                // has claimed the child. A node listing itself is caught here too.
                if (out.nodes[static_cast<std::size_t>(c)].parent >= 0 || c == i)
                    throw Bad("node " + std::to_string(c) + " has two parents (the node tree is not a tree)");
                out.nodes[static_cast<std::size_t>(c)].parent = i;
                n.children.push_back(c);
            }
        }
        // A cycle leaves nodes that never reach a root.
        for (int i = 0; i < count; ++i) {
            int steps = 0;
            // A path to the root passes through at most `count` nodes, so one step more proves a
            // repeat. Two nodes that are each other's child both have a single parent and pass the
            // test above, but are stopped here at step 3. Without this, node_path() would loop for
            // ever.
            for (int p = i; p >= 0; p = out.nodes[static_cast<std::size_t>(p)].parent)
                if (++steps > count) throw Bad("the node tree has a cycle");
        }
        if (!g.scenes.empty()) {
            // The file's default scene if its index is valid, otherwise the first. Nodes outside
            // that scene stay in out.nodes, so indices hold, but they do not become roots.
            const int s = g.defaultScene >= 0 && g.defaultScene < static_cast<int>(g.scenes.size()) ? g.defaultScene : 0;
            for (int r : g.scenes[static_cast<std::size_t>(s)].nodes) {
                if (r < 0 || r >= count || out.nodes[static_cast<std::size_t>(r)].parent >= 0)
                    throw Bad("the scene lists node " + std::to_string(r) + ", which is not a root node");
                out.roots.push_back(r);
            }
        } else {
            // A file without scenes: each node that has no parent becomes a root.
            for (int i = 0; i < count; ++i)
                if (out.nodes[static_cast<std::size_t>(i)].parent < 0) out.roots.push_back(i);
        }
    }

    // Runs after nodes() and meshes(), because it checks joint nodes against the first and skinned
    // vertices against the second.
    void skins() {
        for (const tg::Skin& gs : g.skins) {
            ModelSkin s;
            for (int j : gs.joints) {
                if (j < 0 || j >= static_cast<int>(out.nodes.size()))
                    throw Bad("skin '" + gs.name + "' names joint node " + std::to_string(j) + ", which does not exist");
                s.joints.push_back(j);
            }
            // Identity is what glTF prescribes when a skin brings no matrices. Extra matrices in
            // the file are ignored, but too few are an error.
            s.inverse_bind.assign(s.joints.size(), Mat4(1.0f));
            if (gs.inverseBindMatrices >= 0) {
                AccessorReader ib(g, gs.inverseBindMatrices, "a skin's inverse bind matrices");
                ib.expect(TINYGLTF_TYPE_MAT4, "4x4 matrices");
                if (ib.count() < s.joints.size()) throw Bad("skin '" + gs.name + "' has fewer inverse bind matrices than joints");
                for (std::size_t k = 0; k < s.joints.size(); ++k) {
                    Mat4 m;
                    for (int e = 0; e < 16; ++e) m[e / 4][e % 4] = ib.get(k, e);
                    s.inverse_bind[k] = mirror(m);
                }
            }
            out.skins.push_back(std::move(s));
        }
        // Every skinned primitive's joint indices must name one of its skin's joints.
        for (const ModelNode& n : out.nodes) {
            if (n.mesh < 0) continue;
            // Checked through the nodes because a node is what pairs a mesh with a skin; one mesh
            // may appear under several nodes with skins of different sizes. Slots with weight 0
            // are passed over, as they have no influence and may hold any number.
            for (const auto& p : out.meshes[static_cast<std::size_t>(n.mesh)].primitives) {
                if (!p.mesh->skinned()) continue;
                if (n.skin < 0) continue;  // drawn rigid
                const std::size_t joints = out.skins[static_cast<std::size_t>(n.skin)].joints.size();
                for (const auto& w : p.mesh->skin())
                    for (int c = 0; c < 4; ++c)
                        if (w.weights[c] > 0.0f && w.joints[c] >= joints)
                            throw Bad("mesh '" + p.mesh->name() + "' uses joint " + std::to_string(w.joints[c]) +
                                      " but its skin has " + std::to_string(joints));
            }
        }
    }

    // Turns each glTF animation into a looping clip; glTF itself carries no wrap mode. Tracks are
    // addressed by node path, not by index, so this has to follow nodes(), which sets the names
    // and rules out cycles.
    void animations() {
        for (std::size_t ai = 0; ai < g.animations.size(); ++ai) {
            const tg::Animation& ga = g.animations[ai];
            const std::string name = ga.name.empty() ? "clip" + std::to_string(ai) : ga.name;
            auto clip = make_clip(name, 0.0f, WrapMode::Loop);
            float length = 0.0f;
            for (const tg::AnimationChannel& ch : ga.channels) {
                if (ch.sampler < 0 || ch.sampler >= static_cast<int>(ga.samplers.size()))
                    throw Bad("clip '" + name + "' has a channel without a sampler");
                // node_path() does no range check of its own and would turn a negative node into
                // an empty path.
                if (ch.target_node < 0 || ch.target_node >= static_cast<int>(out.nodes.size()))
                    throw Bad("clip '" + name + "' animates node " + std::to_string(ch.target_node) + ", which does not exist");
                const tg::AnimationSampler& sm = ga.samplers[static_cast<std::size_t>(ch.sampler)];
                AccessorReader in(g, sm.input, "a clip's key times");
                AccessorReader val(g, sm.output, "a clip's key values");
                // Cubic splines store in-tangent, value, out-tangent per key: take the value.
                const bool cubic = sm.interpolation == "CUBICSPLINE";
                const std::size_t per = cubic ? 3 : 1;
                // A cubic sampler with 4 keys needs 12 values. Extra values are accepted and left
                // unread.
                if (val.count() < in.count() * per) throw Bad("clip '" + name + "' has fewer key values than key times");
                TransformTrack& tr = clip->track(out.node_path(ch.target_node));
                for (std::size_t k = 0; k < in.count(); ++k) {
                    const float t = in.get(k, 0);
                    // Written as a negation so that NaN, which fails every comparison, is refused
                    // along with negative times.
                    if (!(t >= 0.0f)) throw Bad("clip '" + name + "' has a negative key time");
                    length = std::max(length, t);
                    // The value stands between the two tangents: key 2 of a cubic sampler is at 2
                    // * 3 + 1 = 7, and at 2 for the other kinds.
                    const std::size_t e = k * per + (cubic ? 1 : 0);
                    if (ch.target_path == "translation")
                        tr.position_key(t, mirror(Vec3(val.get(e, 0), val.get(e, 1), val.get(e, 2))));
                    else if (ch.target_path == "rotation")
                        tr.rotation_key(t, glm::normalize(mirror(Quat(val.get(e, 3), val.get(e, 0), val.get(e, 1), val.get(e, 2)))));
                    else if (ch.target_path == "scale")
                        tr.scale_key(t, Vec3(val.get(e, 0), val.get(e, 1), val.get(e, 2)));
                    // Morph weights are not used by the game.
                }
            }
            // The latest key time over all channels, known only now. A clip without keys keeps
            // length 0.
            clip->length = length;
            out.clips.push_back(std::move(clip));
        }
    }
};

// Replaces whatever was converted so far with one unlit magenta box, keeping the name and source.
// The lists are cleared because a failure may come halfway, with nodes that point at meshes or
// skins not yet there. `why` stays in the model's error field, so a caller can tell a placeholder
// from a real model.
ModelRef placeholder(Model m, std::string why) {
    m.error = std::move(why);
    m.nodes.clear();
    m.roots.clear();
    m.meshes.clear();
    m.skins.clear();
    m.clips.clear();
    m.materials.clear();
    auto mat = std::make_shared<Material>("Placeholder", Vec4(1.0f, 0.0f, 1.0f, 1.0f));
    mat->unlit = true;
    mat->set_float("_Progress", 1.0f);
    m.materials.push_back(mat);
    m.meshes.push_back(ModelMesh{"Placeholder", {ModelPrimitive{Mesh::primitive(PrimitiveType::Box), mat}}});
    ModelNode n;
    n.name = "Placeholder";
    n.position = Vec3(0, 0.5f, 0);
    // Index of the single mesh pushed above; the root 0 below is this node.
    n.mesh = 0;
    m.nodes.push_back(n);
    m.roots.push_back(0);
    log::error(str("model: ", m.source, ": ", m.error, "; drawing a placeholder"));
    return std::make_shared<Model>(std::move(m));
}

// Takes `m` with its name and source filled in. The order of the steps is fixed: meshes use
// materials, nodes check meshes, skins check nodes and meshes, and animations need the finished
// tree.
ModelRef convert(const tg::Model& g, Model m) {
    try {
        Loader l{g, m, std::vector<TextureRef>(g.textures.size())};
        l.materials();
        l.meshes();
        l.nodes();
        l.skins();
        l.animations();
        // Having nothing to place in a scene counts as a failure, so a successful model has at
        // least one root.
        if (m.roots.empty()) throw Bad("it holds no nodes");
    } catch (const Bad& e) {
        return placeholder(std::move(m), e.what());
    }
    return std::make_shared<Model>(std::move(m));
}

// Trims newlines and spaces from the end only, so that the closing bracket of the message follows
// the text directly. Line breaks inside are kept.
std::string first_line(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace

// Reads the file afresh on each call, without the cache. The result is never null: a missing,
// unreadable or inconsistent file gives a placeholder.
ModelRef load_model(const std::string& path) {
    namespace fs = std::filesystem;
    Model m;
    m.source = path;
    m.name = fs::path(path).stem().string();
    std::error_code ec;
    // Tested first for a clear message; the form with an error code reports a failure as false
    // instead of throwing.
    if (!fs::is_regular_file(path, ec)) return placeholder(std::move(m), "the file does not exist");
    tg::TinyGLTF loader;
    loader.SetImageLoader(decode_image, nullptr);
    tg::Model g;
    std::string err, warn;
    bool ok;
    try {
        const std::string ext = fs::path(path).extension().string();
        // Only the exact ending ".gltf" is read as text; any other name is treated as the binary
        // form.
        ok = ext == ".gltf" ? loader.LoadASCIIFromFile(&g, &err, &warn, path) : loader.LoadBinaryFromFile(&g, &err, &warn, path);
    } catch (const std::exception& e) {  // the JSON parser throws on some inputs
        ok = false;
        err = e.what();
    }
    // The parser may fail with only a warning to show for it, so that text is used when the error
    // is empty.
    if (!ok) return placeholder(std::move(m), "not a readable glTF file (" + first_line(err.empty() ? warn : err) + ")");
    return convert(g, std::move(m));
}

// As load_model(), but the bytes are already at hand, and `name` serves only for labels and
// messages.
ModelRef load_model_from_memory(const std::vector<unsigned char>& bytes, const std::string& name) {
    Model m;
    m.source = name;
    m.name = std::filesystem::path(name).stem().string();
    tg::TinyGLTF loader;
    loader.SetImageLoader(decode_image, nullptr);
    tg::Model g;
    std::string err, warn;
    bool ok;
    try {
        // The form is recognised by the four letters that open a binary glTF, not by the name. The
        // size test keeps the comparison inside a short or empty input.
        const bool glb = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
        ok = glb ? loader.LoadBinaryFromMemory(&g, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()))
                 : loader.LoadASCIIFromString(&g, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<unsigned>(bytes.size()), "");
    } catch (const std::exception& e) {
        ok = false;
        err = e.what();
    }
    if (!ok) return placeholder(std::move(m), "not a readable glTF file (" + first_line(err.empty() ? warn : err) + ")");
    return convert(g, std::move(m));
}

// Returns the same shared Model for each request of a path, so a change made through one holder is
// seen by all. Placeholders are cached as well, so a file that failed is not tried again. Paths
// are compared as text: "a.glb" and "./a.glb" are two entries.
ModelRef model(const std::string& path) {
    static std::mutex mu;
    static std::map<std::string, ModelRef> cache;
    // Held during the load too, so two threads asking for one path load it once; requests for
    // other paths wait meanwhile.
    std::lock_guard<std::mutex> lock(mu);
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    return cache[path] = load_model(path);
}

}  // namespace engine
