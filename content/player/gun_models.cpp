/*
 * Loads weapon models by slot and builds separately painted copies of them. gun_model hands out a
 * shared model from a locked cache. instantiate_gun turns a model into scene objects and swaps the
 * material named "<slot>_paint0" for one private to the copy. The returned GunCopy keeps that
 * material and the objects wearing it, so recolouring one copy leaves the others and the cached
 * model alone.
 */
#include "content/player/gun_models.h"

#include <map>
#include <mutex>

#include "engine/core/transform.h"
#include "engine/render/mesh_renderer.h"

namespace content {

engine::ModelRef gun_model(int slot) {
    static std::mutex mu;
    static std::map<int, engine::ModelRef> cache;
    std::lock_guard<std::mutex> lock(mu);
    auto it = cache.find(slot);
    if (it == cache.end()) {
        engine::ModelRef m = engine::model(engine::asset_file("models/guns/gun_" + std::to_string(slot) + ".glb"));
        // A placeholder is kept as null, so a failed load is remembered too and its file is not
        // read again.
        it = cache.emplace(slot, m->placeholder() ? nullptr : m).first;
    }
    return it->second;
}

namespace {
engine::MaterialRef find_material(const engine::Model& m, const std::string& name) {
    for (const auto& mat : m.materials)
        if (mat && mat->name == name) return mat;
    return nullptr;
}
}  // namespace

GunCopy instantiate_gun(const engine::Model& m, int slot, int k, engine::Vec3 colour, engine::Transform* parent, int layer,
                        bool with_arms) {
    GunCopy c;
    const std::string id = std::to_string(slot);
    const engine::MaterialRef base = find_material(m, id + "_paint0");
    engine::MaterialRef paint = find_material(m, id + "_paint" + std::to_string(k));
    // Each copy owns its material: the menus fade a paint in through it.
    if (paint) {
        c.paint = paint->clone();
    } else {
        c.paint = base ? base->clone() : std::make_shared<engine::Material>(id + "_paint", engine::Vec4(colour, 1.0f));
        c.paint->color = engine::Vec4(colour, 1.0f);
    }
    c.root = engine::instantiate(m, parent);
    for (auto* r : c.root->get_components_in_children<engine::MeshRenderer>(true)) {
        r->game_object()->set_layer(layer);
        // The match is by pointer, so only renderers sharing the model's own paint 0 are switched.
        // Without a paint 0, `painted` stays empty although `paint` is set.
        if (base && r->shared_material() == base) {
            r->set_shared_material(c.paint);
            c.painted.push_back(r->game_object());
        }
    }
    c.root->set_layer(layer);
    for (auto* t : c.root->get_components_in_children<engine::Transform>(true)) {
        t->game_object()->set_layer(layer);
        const std::string& n = t->game_object()->name();
        // Only direct children of the root count; a deeper node called "Arms" stays visible.
        if (!with_arms && t->parent() == c.root->transform() && (n == "Arms" || n == "Hands")) t->game_object()->set_active(false);
    }
    return c;
}

}  // namespace content
