#pragma once
// A named object in a scene: a transform, components, a tag, a layer and an active flag.
// The world owns every GameObject; an object owns its components and its children
// (destroying it destroys them).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/message.h"
#include "engine/core/transform.h"

namespace engine {

class GameObject final : public Object {
public:
    /// Creates an active object in the scene being built, else in the active scene.
    static GameObject* create(std::string name = "GameObject", Transform* parent = nullptr);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void set_name(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string t) { tag_ = std::move(t); }
    bool compare_tag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void set_layer(int l);
    /// Handle of the scene the object belongs to (see World::scenes()).
    int scene() const { return scene_; }

    Transform* transform() const { return transform_; }

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const;
    void set_active(bool on);

    // ---- components
    template <class T, class... A>
    T* add_component(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    template <class T>
    T* get_component() const {
        for (auto& c : components_)
            if (auto p = c->template as<T>(); p && !c->destroy_pending()) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_components() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto p = c->template as<T>(); p && !c->destroy_pending()) out.push_back(p);
        return out;
    }
    /// Depth first, this object first; inactive objects only when asked.
    template <class T>
    T* get_component_in_children(bool include_inactive = false) const {
        if (!include_inactive && !active_in_hierarchy()) return nullptr;
        if (auto p = get_component<T>()) return p;
        for (Transform* ch : transform_->children())
            if (auto p = ch->game_object()->get_component_in_children<T>(include_inactive)) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_components_in_children(bool include_inactive = false) const {
        std::vector<T*> out;
        collect_in_children<T>(out, include_inactive);
        return out;
    }
    template <class T>
    T* get_component_in_parent() const {
        for (const GameObject* g = this; g; g = g->parent_object())
            if (auto p = g->get_component<T>()) return p;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    GameObject* parent_object() const;

    // ---- messages by name
    /// To every behaviour on this object that handles `name`. Returns the receiver count.
    int send_message(std::string_view name, const MessageArg& arg = {},
                     SendOptions opt = SendOptions::DontRequireReceiver);
    /// To this object and every active child below it.
    int broadcast_message(std::string_view name, const MessageArg& arg = {},
                          SendOptions opt = SendOptions::DontRequireReceiver);
    /// To this object and each of its parents.
    int send_message_upwards(std::string_view name, const MessageArg& arg = {},
                             SendOptions opt = SendOptions::DontRequireReceiver);

private:
    friend class World;
    friend class Transform;
    GameObject(std::string name);
    void attach(std::unique_ptr<Component> c);
    int deliver(std::string_view name, const MessageArg& arg);
    int broadcast(std::string_view name, const MessageArg& arg);
    template <class T>
    void collect_in_children(std::vector<T*>& out, bool include_inactive) const {
        if (!include_inactive && !active_in_hierarchy()) return;
        for (auto p : get_components<T>()) out.push_back(p);
        for (Transform* ch : transform_->children())
            ch->game_object()->collect_in_children<T>(out, include_inactive);
    }

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_self_ = true;
    int scene_ = -1;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::get_component() const {
    return game_object_ ? game_object_->get_component<T>() : nullptr;
}

}  // namespace engine
