// Models as objects: the node tree instantiated below a root, and the asset folder.

#include "engine/assets/model.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/gl_backend.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace engine {

// Turns a loaded model into live objects. instantiate() makes a root object, has build_node()
// create one object per node reachable from the model's roots, then attaches renderers in a second
// pass. Both passes share a table indexed like the model's nodes, which is also how skins find
// their joints' transforms.
std::string asset_file(const std::string& relative) { return asset_dir() + "/" + relative; }

namespace {
void build_node(const Model& m, int index, Transform* parent, std::vector<GameObject*>& objects) {
    const ModelNode& n = m.nodes[static_cast<std::size_t>(index)];
    GameObject* go = GameObject::create(n.name, parent);
    Transform* t = go->transform();
    t->set_local_position(n.position);
    t->set_local_rotation(n.rotation);
    t->set_local_scale(n.scale);
    // Recorded under the node's own index; nodes no root leads to keep their null entry.
    objects[static_cast<std::size_t>(index)] = go;
    for (int c : n.children) build_node(m, c, t, objects);
}
}  // namespace

GameObject* instantiate(const Model& m, Transform* parent) {
    GameObject* root = GameObject::create(m.name.empty() ? "Model" : m.name, parent);
    std::vector<GameObject*> objects(m.nodes.size(), nullptr);
    for (int r : m.roots) build_node(m, r, root->transform(), objects);
    // Runs after the whole tree exists, because a skin may name joints with higher indices than
    // the mesh node.
    for (std::size_t i = 0; i < m.nodes.size(); ++i) {
        const ModelNode& n = m.nodes[i];
        if (n.mesh < 0 || !objects[i]) continue;
        const ModelMesh& mesh = m.meshes[static_cast<std::size_t>(n.mesh)];
        for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
            GameObject* holder = objects[i];
            // The first primitive sits on the node's own object; a second one goes to a child such
            // as "Body_1".
            if (p > 0) holder = GameObject::create(n.name + "_" + std::to_string(p), objects[i]->transform());
            const ModelPrimitive& prim = mesh.primitives[p];
            if (n.skin >= 0 && prim.mesh->skinned()) {
                const ModelSkin& s = m.skins[static_cast<std::size_t>(n.skin)];
                auto* r = holder->add_component<SkinnedMeshRenderer>(prim.mesh, prim.material);
                // Order must match inverse_bind, which pairs with bones by index.
                for (int j : s.joints)
                    r->bones.emplace_back(objects[static_cast<std::size_t>(j)] ? objects[static_cast<std::size_t>(j)]->transform()
                                                                               : nullptr);
                r->inverse_bind = s.inverse_bind;
            } else {
                holder->add_component<MeshRenderer>(prim.mesh, prim.material);
            }
        }
    }
    return root;
}

Prefab model_prefab(ModelRef m) {
    std::string name = m->name;
    // Capturing the ModelRef keeps the model alive as long as the prefab can be instantiated.
    return Prefab{name, [m] { return instantiate(*m); }};
}

}  // namespace engine
