/*
 * Finds live objects by plain name or by slash-separated path, and writes an object's path from
 * the root. A lookup splits the text, picks objects whose name equals the last part, then checks
 * the other parts against their ancestors.
 */
#include "engine/automation/object_path.h"

#include "engine/core/transform.h"

namespace engine {

namespace {

// "/A/B" gives A and B with `rooted` true; "A/B" gives the same parts without it. Even empty text
// yields one part, so callers can use back().
std::vector<std::string> split_path(const std::string& path, bool& rooted) {
    std::vector<std::string> parts;
    rooted = !path.empty() && path[0] == '/';
    std::string cur;
    for (std::size_t i = rooted ? 1 : 0; i < path.size(); ++i) {
        if (path[i] == '/') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += path[i];
        }
    }
    parts.push_back(cur);
    return parts;
}

GameObject* parent_of(const GameObject& o) {
    Transform* p = o.transform()->parent();
    return p ? p->game_object() : nullptr;
}

// Climbs from the object as it reads the parts from last to first. "B/C" matches /A/B/C, but
// "/B/C" does not, since A still stands above B when the parts run out.
bool matches(const GameObject& o, const std::vector<std::string>& parts, bool rooted) {
    const GameObject* at = &o;
    for (std::size_t k = parts.size(); k-- > 0;) {
        if (!at || at->name() != parts[k]) return false;
        at = parent_of(*at);
    }
    return !rooted || at == nullptr;
}

}  // namespace

// Siblings with the same name get the same path, so it need not be unique.
std::string object_path(const GameObject& object) {
    std::string path;
    for (const GameObject* at = &object; at; at = parent_of(*at)) path = "/" + at->name() + path;
    return path;
}

std::vector<GameObject*> objects_named(World& world, const std::string& name_or_path) {
    bool rooted = false;
    const std::vector<std::string> parts = split_path(name_or_path, rooted);
    std::vector<GameObject*> found;
    for (auto& o : world.objects()) {
        if (o->destroy_pending() || o->name() != parts.back()) continue;
        if (parts.size() == 1 && !rooted) {
            found.push_back(o.get());
        } else if (matches(*o, parts, rooted)) {
            found.push_back(o.get());
        }
    }
    return found;
}

std::string ambiguity(const std::string& name_or_path, const std::vector<GameObject*>& found) {
    std::string list;
    // Lists at most four paths: six objects show four, then ", ...", while the count still says 6.
    const std::size_t shown = found.size() < 4 ? found.size() : 4;
    for (std::size_t i = 0; i < shown; ++i) list += (i ? ", " : "") + object_path(*found[i]);
    if (found.size() > shown) list += ", ...";
    return "'" + name_or_path + "' names " + std::to_string(found.size()) + " objects (" + list +
           "): name the one meant with a path";
}

}  // namespace engine
