/*
 * Builds the drawable side of a zombie kind and ties its hit parts to the animated skeleton.
 * zombie_model loads and caches a kind's model with its paints and severed pieces,
 * attach_zombie_model hangs an instance under a zombie as the child "Model", and zombie_clip
 * retimes the file's animations to the table's lengths with paths that lead through that child.
 * Two late updates then work on the animated pose: SeveredLimbs collapses the bones of lost parts,
 * and HitPartsOnBones moves the parts along with their bones until a ragdoll takes over. Each link
 * has to be made before the late update that is to use it.
 */
#include "content/zombies/zombie_models.h"

#include <algorithm>
#include <mutex>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace content {

namespace {

using engine::Vec3;

// Bones whose vertices make each severed piece.
const std::map<std::string, std::vector<std::string>>& piece_bones() {
    // The keys are the part names severed_bone takes, and the first bone of each list is the one
    // it returns.
    static const std::map<std::string, std::vector<std::string>> m = {
        {"ArmL", {"UpperArm_L", "LowerArm_L", "Hand_L"}},
        {"ArmR", {"UpperArm_R", "LowerArm_R", "Hand_R"}},
        {"LegL", {"UpperLeg_L", "LowerLeg_L", "Foot_L"}},
        {"LegR", {"UpperLeg_R", "LowerLeg_R", "Foot_R"}},
        {"Head", {"Head"}},
    };
    return m;
}

// The triangles of `mesh` whose vertices all lean mostly on `bones`, in metres, centred.
engine::MeshRef cut_piece(const engine::Model& model, const engine::Mesh& mesh, const engine::ModelSkin& skin,
                          const std::vector<std::string>& bones, float scale, const std::string& name) {
    // Skin weights refer to joint slots, not to model nodes, so the bone names are resolved once
    // into a flag per slot.
    std::vector<bool> in(skin.joints.size(), false);
    for (std::size_t j = 0; j < skin.joints.size(); ++j)
        in[j] = std::find(bones.begin(), bones.end(), model.nodes[static_cast<std::size_t>(skin.joints[j])].name) != bones.end();
    auto belongs = [&](std::uint32_t v) {
        const engine::SkinWeights& w = mesh.skin()[v];
        // Sums the influences that fall on the wanted bones: 0.3 on UpperArm_L and 0.25 on
        // LowerArm_L make 0.55, so the vertex belongs to ArmL though neither bone holds half of
        // it.
        float share = 0.0f;
        for (int c = 0; c < 4; ++c)
            if (w.joints[c] < in.size() && in[w.joints[c]]) share += w.weights[c];
        return share >= 0.5f;
    };
    std::vector<engine::Vertex> verts;
    std::vector<std::uint32_t> idx;
    // Old vertex index to new one, so triangles that share a vertex still share it in the piece.
    std::map<std::uint32_t, std::uint32_t> remap;
    const auto& src = mesh.indices();
    for (std::size_t i = 0; i + 2 < src.size(); i += 3) {
        // A triangle across the seam is dropped whole; keeping it would pull in vertices that
        // belong to the rest of the body.
        if (!belongs(src[i]) || !belongs(src[i + 1]) || !belongs(src[i + 2])) continue;
        for (int k = 0; k < 3; ++k) {
            auto [it, fresh] = remap.emplace(src[i + static_cast<std::size_t>(k)], static_cast<std::uint32_t>(verts.size()));
            if (fresh) {
                engine::Vertex v = mesh.vertices()[src[i + static_cast<std::size_t>(k)]];
                v.position *= scale;
                verts.push_back(v);
            }
            idx.push_back(it->second);
        }
    }
    // No triangle matched: make_model then leaves this piece out of the map.
    if (verts.empty()) return nullptr;
    Vec3 lo(1e9f), hi(-1e9f);
    for (const auto& v : verts) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    // Middle of the bounding box, not the mean of the vertices: x from 0.2 to 0.8 gives 0.5, and
    // the piece then spans -0.3 to 0.3 around its own origin.
    const Vec3 centre = (lo + hi) * 0.5f;
    for (auto& v : verts) v.position -= centre;
    return std::make_shared<engine::Mesh>(name, std::move(verts), std::move(idx));
}

// Returns a new object the caller must own, or null when the model is only a placeholder.
ZombieModel* make_model(const ZombieKind& k) {
    const std::string path = engine::asset_file("models/zombie_" + k.name + ".glb");
    engine::ModelRef m = engine::model(path);
    if (m->placeholder()) return nullptr;
    auto* zm = new ZombieModel;
    zm->model = m;
    switch (k.body) {
        // 1.8 m is the height that gives scale 1, so a humanoid of 2.7 m is scaled by 1.5. For a
        // dog the height is the scale itself.
        case ZombieBody::Humanoid: zm->scale = k.height / 1.8f; break;
        case ZombieBody::Dog: zm->scale = k.height; break;
        case ZombieBody::Bat:
            zm->scale = 1.3f * k.height;
            zm->offset = Vec3(0, 1.4f, 0);  // flying height, as its hit parts
            break;
    }
    const engine::ModelMesh* body = nullptr;
    const engine::ModelSkin* skin = nullptr;
    // There is no break, so with several skinned nodes the last one supplies the body.
    for (const auto& n : m->nodes)
        if (n.mesh >= 0 && n.skin >= 0) {
            body = &m->meshes[static_cast<std::size_t>(n.mesh)];
            skin = &m->skins[static_cast<std::size_t>(n.skin)];
        }
    if (body && !body->primitives.empty()) {
        zm->material = body->primitives[0].material;
        // Paints: the body's own and the file's other paints ("<kind>_paintN"), which carry
        // a base colour only and borrow the body's normal and ORM maps.
        zm->skins.push_back(zm->material);
        for (const auto& mat : m->materials)
            if (mat != zm->material && mat->name.rfind(k.name + "_paint", 0) == 0 && mat->texture) {
                // Cloned because the maps filled in below would otherwise be written into the
                // model's own material.
                auto s = mat->clone();
                if (!s->normal_texture) s->normal_texture = zm->material->normal_texture;
                if (!s->orm_texture) s->orm_texture = zm->material->orm_texture;
                zm->skins.push_back(std::move(s));
            }
        const engine::Mesh& mesh = *body->primitives[0].mesh;
        if (mesh.skinned() && skin)
            for (const auto& [piece, bones] : piece_bones())
                if (auto cut = cut_piece(*m, mesh, *skin, bones, zm->scale, k.name + "_" + piece)) zm->pieces[piece] = cut;
    }
    return zm;
}

}  // namespace

// The lock is held through the load, so two threads cannot build the same kind twice. A null
// result is cached too, so a missing model is not tried again. Entries are never erased, which
// keeps the returned pointers valid; the key is the name alone, so a later kind of the same name
// gets the first one's scale.
const ZombieModel* zombie_model(const ZombieKind& k) {
    static std::mutex mu;
    static std::map<std::string, std::unique_ptr<ZombieModel>> cache;
    std::lock_guard<std::mutex> lock(mu);
    auto it = cache.find(k.name);
    if (it != cache.end()) return it->second.get();
    return (cache[k.name] = std::unique_ptr<ZombieModel>(make_model(k))).get();
}

// Without a model, or without a usable clip of that name, the result is a clip of the right length
// with no tracks, so timing still works.
engine::AnimationClipRef zombie_clip(const ZombieModel* m, const std::string& name, float length, engine::WrapMode wrap) {
    auto clip = engine::make_clip(name, length, wrap);
    const engine::AnimationClip* src = m ? m->model->clip(name) : nullptr;
    if (!src || src->length <= 0.0f) return clip;
    // Key times stretch by this factor: a 2 s source played in 1 s gives 0.5, and a key at 1.5 s
    // lands at 0.75 s.
    const float k = length / src->length;
    for (const auto& t : src->tracks) {
        engine::TransformTrack& dst = clip->track("Model/" + t.path);
        dst.interpolation = t.interpolation;
        for (const auto& key : t.position) dst.position.push_back({key.time * k, key.value});
        for (const auto& key : t.rotation) dst.rotation.push_back({key.time * k, key.value});
        for (const auto& key : t.scale) dst.scale.push_back({key.time * k, key.value});
    }
    return clip;
}

engine::SkinnedMeshRenderer* attach_zombie_model(engine::GameObject* root, const ZombieModel& m) {
    engine::GameObject* go = engine::instantiate(*m.model, root->transform());
    // The clip paths and model_bone both look for this exact name.
    go->set_name("Model");
    go->transform()->set_local_position(m.offset);
    go->transform()->set_local_scale(Vec3(m.scale));
    auto* body = go->get_component_in_children<engine::SkinnedMeshRenderer>(true);
    for (auto* r : go->get_components_in_children<engine::MeshRenderer>(true)) r->game_object()->set_layer(root->layer());
    return body;
}

// The search starts below "Model", so objects elsewhere under the root cannot match by name. Null
// when there is no model or no such bone.
engine::Transform* model_bone(engine::GameObject* root, const std::string& name) {
    engine::Transform* model = root->transform()->find("Model");
    if (!model) return nullptr;
    for (engine::Transform* t : model->game_object()->get_components_in_children<engine::Transform>(true))
        if (t->game_object()->name() == name) return t;
    return nullptr;
}

// The topmost bone of the limb: shrinking it takes the bones below along, so one is enough. An
// unknown part gives an empty string.
std::string severed_bone(const std::string& part) {
    if (part == "ArmL") return "UpperArm_L";
    if (part == "ArmR") return "UpperArm_R";
    if (part == "LegL") return "UpperLeg_L";
    if (part == "LegR") return "UpperLeg_R";
    if (part == "Head") return "Head";
    return "";
}

// A part scaled to exactly zero is the sign that it was severed. Its bone is shrunk to match and
// the link dropped, so each loss is handled once.
void SeveredLimbs::late_update() {
    for (auto it = links.begin(); it != links.end();) {
        if (!it->part || !it->bone) {
            it = links.erase(it);
            continue;
        }
        if (it->part->local_scale() == Vec3(0.0f)) {
            it->bone->set_local_scale(Vec3(0.0f));
            it = links.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace content

namespace content {

// Works out each node's pose in the root's frame in a single pass, which relies on parents
// standing before their children in `nodes_`. With a parent at height 1 and scale 2, unrotated, a
// child at local height 0.5 comes out at 1 + 2 * 0.5 = 2.
void HitPartsOnBones::pose_nodes() {
    for (Node& n : nodes_) {
        const engine::Transform& t = *n.t;
        if (n.parent < 0) {
            n.position = t.local_position();
            n.rotation = t.local_rotation();
            n.scale = t.local_scale();
            continue;
        }
        const Node& up = nodes_[static_cast<std::size_t>(n.parent)];
        n.position = up.position + up.rotation * (up.scale * t.local_position());
        n.rotation = up.rotation * t.local_rotation();
        n.scale = up.scale * t.local_scale();
    }
}

// Ties a part to a bone with the offset they have at this moment, so call it while both stand in
// matching poses. The bone must lie below the root, or there is no node to refer to, and the part
// must be a direct child of the root, since its local pose is taken as one in the root's frame.
void HitPartsOnBones::link(engine::Transform* root, engine::Transform* part, engine::Transform* bone) {
    std::vector<engine::Transform*> chain;  // the root's child first
    for (engine::Transform* t = bone; t && t != root; t = t->parent()) chain.insert(chain.begin(), t);
    int parent = -1;
    for (engine::Transform* t : chain) {
        int found = -1;
        // Bones on the way that an earlier link added are reused, so two limbs share one spine;
        // new ones go in after their parent, the order pose_nodes needs.
        for (std::size_t i = 0; i < nodes_.size(); ++i)
            if (nodes_[i].t == t) found = static_cast<int>(i);
        if (found < 0) {
            found = static_cast<int>(nodes_.size());
            Node n;
            n.t = t;
            n.parent = parent;
            nodes_.push_back(n);
        }
        parent = found;
    }
    pose_nodes();
    Link l;
    l.part = part;
    l.bone = bone;
    l.node = parent;
    const Node& n = nodes_[static_cast<std::size_t>(parent)];
    // Offsets are kept in the bone's own frame, so they turn with it. An unrotated bone at height
    // 1.0 and a part at 1.3 give an offset of 0.3.
    const engine::Quat inv = glm::inverse(n.rotation);
    l.rotation_offset = inv * part->local_rotation();
    l.position_offset = inv * (part->local_position() - n.position);
    l.position = part->local_position();
    l.rotation = part->local_rotation();
    l.previous_position = l.position;
    links.push_back(std::move(l));
}

void HitPartsOnBones::late_update() {
    engine::Behaviour* anim = animator.get();
    // Comes before the new pose is read, so the ragdoll starts from the motion of the last tracked
    // frames. It may also drop `ragdoll`, which is why `track` is worked out afterwards.
    if (ragdoll && !ragdoll->started() && anim && !anim->enabled()) start_ragdoll();
    // Until it ragdolls, the parts' motion is kept to start the ragdoll with.
    const bool track = ragdoll && !ragdoll->started();
    // A bone goes only with its parents, which takes a linked bone with them.
    for (const Link& l : links)
        if (!l.bone) {
            // `nodes_` holds plain pointers, so it must be emptied before pose_nodes would read a
            // destroyed bone.
            links.clear();
            nodes_.clear();
            return;
        }
    pose_nodes();
    for (Link& l : links) {
        engine::Transform* part = l.part.get();
        if (!part) continue;
        // Done before the small-motion test, so a part that stays still ends up with no difference
        // and hence no speed of its own.
        if (track) l.previous_position = l.position;
        const Node& n = nodes_[static_cast<std::size_t>(l.node)];
        const Vec3 at = n.position + n.rotation * l.position_offset;
        const engine::Quat turn = n.rotation * l.rotation_offset;
        // Motions below a few millimetres and a degree leave the physics alone.
        const Vec3 d = at - l.position;
        // Measured against the pose last applied, so slow drift adds up: at 3 mm a frame the first
        // step is skipped and the second, 6 mm off, is applied. The absolute value is there
        // because a quaternion and its negative are the same turn.
        if (glm::dot(d, d) < 0.004f * 0.004f && std::fabs(glm::dot(turn, l.rotation)) > 0.99996f) continue;
        part->set_local_position(at);
        part->set_local_rotation(turn);
        l.position = at;
        l.rotation = turn;
    }
    if (track) {
        engine::Transform* root = transform();
        root_position_ = root->position();
        root_rotation_ = root->rotation();
    }
    last_time_ = engine::Time::time();
}

// Leaving early while the torso is missing or kinematic keeps `ragdoll`, so the next late update
// tries again; a failed go_limp drops it for good.
void HitPartsOnBones::start_ragdoll() {
    engine::Ragdoll* rag = ragdoll.get();
    // The zombie's death gave the torso part a falling body (and its push): a ragdoll death.
    engine::Transform* torso_part = torso >= 0 ? links[static_cast<std::size_t>(torso)].part.get() : nullptr;
    auto* torso_rb = torso_part ? torso_part->game_object()->get_component<engine::Rigidbody>() : nullptr;
    if (!torso_rb || torso_rb->is_kinematic()) return;
    if (!rag->go_limp()) {
        ragdoll.reset();
        return;
    }
    const double now = engine::Time::time();
    // Stays 0 when there is no earlier time to measure from, and the loop then sets no velocities
    // instead of dividing by zero.
    const float dt = last_time_ >= 0.0 && now > last_time_ ? static_cast<float>(now - last_time_) : 0.0f;
    for (std::size_t i = 0; i < ragdoll_link.size() && i < rag->bones.size(); ++i) {
        const int k = ragdoll_link[i];
        if (k < 0 || dt <= 0.0f) continue;
        const Link& l = links[static_cast<std::size_t>(k)];
        // The limb's last move in the root's frame, and the root's own.
        engine::Transform* root = transform();
        const Vec3 moved = root_rotation_ * (root->lossy_scale() * (l.position - l.previous_position));
        // A limb that moved 0.05 m in 1/60 s gets 3 m/s; 0.5 m would give 30 and is cut to 10 with
        // its direction kept.
        Vec3 v = (moved + root->position() - root_position_) / dt;
        if (engine::math::length(v) > 10.0f) v = engine::math::normalized(v) * 10.0f;  // a teleport, not a motion
        rag->set_velocity(static_cast<int>(i), v);
    }
    // The torso's body is handed over while still dynamic; the loop below makes it kinematic along
    // with the other parts, so physics no longer pulls them away from the bones.
    rag->take_push(*torso_rb, push_entry, kMaxPushSpeed);
    // The ragdoll is the body now: the parts ride its bones.
    for (Link& l : links)
        if (l.part)
            if (auto* rb = l.part->game_object()->get_component<engine::Rigidbody>()) rb->set_is_kinematic(true);
}

}  // namespace content
