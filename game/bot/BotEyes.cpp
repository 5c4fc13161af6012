/*
 * Turns the running scene into the numbers, buttons and zombie parts that the bot decides from.
 * The look method is the frame's entry point: it finds the player rig, searches the scene now and
 * then for colliders, texts and buttons, and reads the held references on the frames in between.
 * Sight is worked out last, because the rays start at the eye position and use the layer mask set
 * earlier in the same call. One frame counter paces the scene searches, the looks and the age of
 * remembered sight results, so it advances only at the very end.
 */
#include "game/bot/BotEyes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/ui/on_screen_controls.h"
#include "game/bot/BotBrain.h"
#include "game/common/layers_and_tags.h"
#include "game/common/profile_keys.h"
#include "game/player/playercontroller.h"
#include "game/common/strings.h"

namespace game::bot {

using engine::GameObject;
using engine::Vec3;

namespace {
// The fixed part of a counter's text, before its number ("Kills : ").
std::string label_of(std::string_view id) {
    // A text without a brace comes back whole, since find then gives npos and substr clamps the
    // length.
    const std::string& t = game::tr(id);
    return t.substr(0, t.find('{'));
}

bool icontains(std::string_view hay, std::string_view needle) {
    if (needle.size() > hay.size()) return false;
    for (std::size_t i = 0; i + needle.size() <= hay.size(); ++i) {
        std::size_t k = 0;
        // The casts matter: tolower on a negative char is undefined, and bytes of non-ASCII text
        // can be negative. The comparison goes byte by byte.
        while (k < needle.size() &&
               std::tolower(static_cast<unsigned char>(hay[i + k])) == std::tolower(static_cast<unsigned char>(needle[k])))
            ++k;
        if (k == needle.size()) return true;
    }
    return false;
}

// substr clamps to the length of s, so a text shorter than p simply compares unequal.
bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The zombie a part belongs to: the topmost ancestor still on the enemy layer.
std::uint64_t body_of(const GameObject* go) {
    // The climb stops at the first parent off the enemy layer, so parts under one enemy-layer root
    // share an id. The layer of the starting object itself is not tested; with no enemy parent its
    // own id is returned.
    const GameObject* g = go;
    while (GameObject* p = g->parent_object()) {
        if (p->layer() != game::layers::kEnemy) break;
        g = p;
    }
    return g->instance_id();
}

bool shown(const engine::Ref<engine::Text>& t) {
    return t && t->game_object()->active_in_hierarchy() && t->enabled();
}

}  // namespace

// Trailing spaces are skipped, then digits are collected backwards to find where the number
// begins. A minus sign is not a digit, so "-5" reads as 5 here.
int BotEyes::trailing_number(const std::string& s) {
    std::size_t end = s.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
    std::size_t b = end;
    while (b > 0 && std::isdigit(static_cast<unsigned char>(s[b - 1]))) --b;
    if (b == end) return -1;
    long v = 0;
    // Stopping once v reaches 100000000 keeps the result within an int: the largest value that
    // still grows is 99999999, which becomes at most 999999999. Further digits are dropped.
    for (std::size_t i = b; i < end && v < 100000000; ++i) v = v * 10 + (s[i] - '0');
    return static_cast<int>(v);
}

// Unlike the trailing version, a sign in front makes this fail: "-5" gives -1, because the first
// character after the spaces must be a digit.
int BotEyes::leading_number(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    if (i == s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return -1;
    long v = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && v < 100000000; ++i) v = v * 10 + (s[i] - '0');
    return static_cast<int>(v);
}

void BotEyes::rescan(engine::World& world, bool ui) {
    // Keep what the last rays found, by collider, for the parts still there.
    std::swap(parts_, last_parts_);
    // Sorted by id so that the lower_bound below can find a collider's earlier sight result.
    std::sort(last_parts_.begin(), last_parts_.end(), [](const Part& a, const Part& b) { return a.id < b.id; });
    parts_.clear();
    // The touch slots must be emptied because the loop below prefers what they already hold. The
    // counter texts are not reset: they keep their last match until another text replaces it.
    if (ui) {
        buttons_.clear();
        labelled_.clear();
        hints_.clear();
        for (auto& t : touch_) t = nullptr;
        if (kills_label_.empty()) {
            kills_label_ = label_of("hud.kills");
            wave_label_ = label_of("hud.wave");
        }
    }
    for (const auto& owned : world.objects()) {
        GameObject* go = owned.get();
        if (go->destroy_pending()) continue;
        if (go->compare_tag(game::tags::kZombie) || go->compare_tag(game::tags::kZombieHead)) {
            if (auto* c = go->get_component<engine::Collider>()) {
                Part part{c, body_of(go), c->instance_id()};
                auto old = std::lower_bound(last_parts_.begin(), last_parts_.end(), part.id,
                                            [](const Part& a, std::uint64_t id) { return a.id < id; });
                if (old != last_parts_.end() && old->id == part.id) {
                    part.checked = old->checked;
                    part.seen = old->seen;
                }
                parts_.push_back(part);
            }
            // Zombie-tagged objects are never looked at as texts or buttons.
            continue;
        }
        if (!ui) continue;
        if (auto* t = go->get_component<engine::Text>()) {
            const std::string& n = go->name();
            // The order decides: exact object names first, then the counter's visible label, then
            // names ending in "Hint". A later match in the world's list replaces an earlier one,
            // except for hints, which are all kept.
            if (n == "HealthText") health_ = t;
            else if (n == "AmmoText") magazine_ = t;
            else if (n == "ClipSizeText") reserve_ = t;
            else if (n == "GrenadeCountL") grenades_ = t;
            else if (n == "HealCountL") heals_ = t;
            else if (starts_with(t->text, kills_label_)) kills_ = t;
            else if (starts_with(t->text, wave_label_)) wave_ = t;
            else if (n.size() > 4 && n.compare(n.size() - 4, 4, "Hint") == 0) hints_.push_back(t);
        }
        if (auto* osb = go->get_component<engine::OnScreenButton>()) {
            const char* names[3] = {"Fire1", "Reload", "ThrowGrenade"};
            // The first object found for a control holds the slot until an active one turns up to
            // replace an inactive one. An active holder is never displaced.
            for (int i = 0; i < 3; ++i)
                if (osb->button_name == names[i] && (!touch_[i] || (!touch_[i]->active_self() && go->active_self())))
                    touch_[i] = go;
        }
        if (auto* b = go->get_component<engine::Button>()) {
            // What the button says: its label, else its name.
            std::string_view label = go->name();
            auto* lt = go->get_component_in_children<engine::Text>(true);
            std::string_view text = lt ? std::string_view(lt->text) : std::string_view();
            // A button gets at most one role, by the first word that matches, so one reading "Skip
            // to next" counts as Skip. The list of labelled buttons is filled independently of
            // roles.
            auto says = [&](std::string_view w) { return icontains(text, w) || icontains(label, w); };
            if (!text.empty()) labelled_.push_back({b, std::string(text)});
            if (says("heal")) buttons_.push_back({b, Role::Heal});
            else if (says("skip")) buttons_.push_back({b, Role::Skip});
            else if (says("next")) buttons_.push_back({b, Role::Next});
            else if (says("restart")) buttons_.push_back({b, Role::Restart});
            else if (says("home")) buttons_.push_back({b, Role::Home});
        }
    }
    // The player's own body never hides a zombie: leave its layers out of the sight rays.
    sight_mask_ = engine::kAllLayers & ~(1u << game::layers::kSpawnDetected);
    // The mask works on whole layers, so anything else sharing a layer with the player's colliders
    // stops blocking sight too. The enemy layer is kept in all cases, or rays would pass through
    // zombies.
    if (player_root_)
        for (auto* c : player_root_->get_components_in_children<engine::Collider>(true))
            if (c->layer() != game::layers::kEnemy) sight_mask_ &= ~(1u << c->layer());
}

// Needs view.eye from this frame. Projects the centres of the known parts, keeps those inside the
// viewport, then settles sight for the nearest ones.
void BotEyes::see_parts(engine::World& world, BotView& view) {
    view.parts.clear();
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    candidates_.clear();
    // The camera's projection once per look (as Camera::world_to_viewport_point works it out).
    const engine::Mat4 to_clip = cam->projection_matrix() * cam->view_matrix();
    const Vec3 cam_at = cam->transform()->position();
    const Vec3 cam_fwd = cam->transform()->forward();
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        engine::Collider* c = parts_[i].collider.get();
        if (!c || !c->is_active_and_enabled()) continue;
        GameObject* go = c->game_object();
        const bool head = go->compare_tag(game::tags::kZombieHead);
        if (!head && !go->compare_tag(game::tags::kZombie)) continue;  // the dead drop their tags
        const engine::Bounds b = c->bounds();
        const Vec3 p = b.center();
        const engine::Vec4 clip = to_clip * engine::Vec4(p, 1.0f);
        Vec3 vp(0.5f, 0.5f, glm::dot(p - cam_at, cam_fwd));
        // When w is almost zero the division is skipped and the point stays at the viewport
        // centre, leaving the depth test to decide.
        if (std::fabs(clip.w) >= 1e-6f) {
            vp.x = clip.x / clip.w * 0.5f + 0.5f;
            vp.y = clip.y / clip.w * 0.5f + 0.5f;
        }
        // Depth is measured along the camera's forward axis, so the near test also removes points
        // behind the camera, which could otherwise project into the viewport.
        if (vp.z <= cam->near_clip || vp.x <= 0.0f || vp.x >= 1.0f || vp.y <= 0.0f || vp.y >= 1.0f) continue;
        const Vec3 s = b.size();
        // The radius is half the smallest side of the bounds: a box of 0.4 by 1.8 by 0.3 gives
        // 0.15.
        candidates_.push_back({i, p, engine::math::distance(view.eye, p), 0.5f * std::min({s.x, s.y, s.z}), head});
    }
    std::sort(candidates_.begin(), candidates_.end(),
              [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    // The limit counts candidates, including those whose remembered result is reused without a
    // ray. With 50 candidates and a limit of 40, the farthest 10 are not reported.
    const std::size_t rays = std::min(candidates_.size(), static_cast<std::size_t>(std::max(max_rays, 0)));
    for (std::size_t k = 0; k < rays; ++k) {
        const Candidate& cd = candidates_[k];
        Part& part = parts_[cd.part];
        // Stamps are frame_ + 1, which leaves 0 free for "never". With the defaults, a ray cast at
        // frame 0 is stamped 1; frames 2 and 4 give ages 2 and 4 and reuse it, and frame 6 gives 6
        // and casts again.
        if (part.checked == 0 || frame_ + 1 - part.checked >= static_cast<std::uint64_t>(std::max(sight_every, 1))) {
            const Vec3 dir = (cd.position - view.eye) / std::max(cd.distance, 1e-4f);
            engine::RaycastHit hit;
            // The ray ends at the part's centre, so hitting nothing on the way counts as seen.
            bool seen = true;
            if (engine::Physics::raycast(view.eye, dir, hit, cd.distance, sight_mask_, false)) {
                // Seen when the ray reaches the part itself or another part of the same zombie.
                const GameObject* hg = hit.collider ? hit.collider->game_object() : nullptr;
                seen = hit.collider == part.collider.get() ||
                       (hg && hg->layer() == game::layers::kEnemy && body_of(hg) == part.body);
            }
            part.seen = seen;
            part.checked = frame_ + 1;
        }
        // Parts are added nearest first.
        if (part.seen) view.parts.push_back({cd.position, cd.distance, cd.radius, cd.head, part.body});
    }
}

void BotEyes::labelled_buttons(std::string_view label, std::vector<engine::Button*>& out) const {
    out.clear();
    for (const Labelled& l : labelled_) {
        engine::Button* b = l.button.get();
        // Equal length plus containment amounts to a case-insensitive match of the whole label.
        // The label is the one stored at the last search for texts and buttons.
        if (b && b->accepts_input() && l.label.size() == label.size() && icontains(l.label, label)) out.push_back(b);
    }
}

engine::Button* BotEyes::pressable_button(ButtonKind kind) const {
    // With several pressable buttons of one kind, the first in search order is returned.
    for (const ButtonSeen& bs : buttons_)
        if (bs.role == kind && bs.button && bs.button->accepts_input()) return bs.button.get();
    return nullptr;
}

void BotEyes::look(engine::World& world, BotView& view) {
    view.time = static_cast<float>(world.clock().time());
    view.dt = world.clock().delta_time();

    // The player's own view: the main camera sits on the player rig.
    engine::Camera* cam = engine::Camera::main();
    playercontroller* pc = cam ? cam->game_object()->get_component_in_parent<playercontroller>() : nullptr;
    const bool rig_changed = (pc ? pc->game_object() : nullptr) != player_root_.get();
    // Has to be updated before the search, which reads the player's colliders from it to build the
    // sight mask.
    if (rig_changed) player_root_ = pc ? pc->game_object() : nullptr;

    // A fall to under half the objects is taken as a scene change: from 900 to 400 triggers a full
    // search at once, without waiting for the interval.
    const bool new_scene = rig_changed || world.object_count() < last_object_count_ / 2;
    if (new_scene || frame_ % static_cast<std::uint64_t>(std::max(rescan_every, 1)) == 0) {
        // The interface interval is tested only on frames that search at all. With the defaults,
        // searches fall on frames 0, 12, 24 and 36, and the 30-frame wait is first met at 36.
        const bool ui = new_scene || frame_ == 0 ||
                        frame_ - last_ui_rescan_ >= static_cast<std::uint64_t>(std::max(ui_rescan_every, 1));
        if (ui) last_ui_rescan_ = frame_;
        rescan(world, ui);
    }
    last_object_count_ = world.object_count();

    view.playing = pc && pc->is_active_and_enabled() && shown(health_);
    view.rig = player_root_ ? player_root_->instance_id() : 0;
    if (cam) {
        const Vec3 f = cam->transform()->forward();
        view.eye = cam->transform()->position();
        BotBrain::direction_angles(Vec3(0.0f), f, view.yaw, view.pitch);
        view.fov = cam->field_of_view;
        view.aspect = cam->aspect();
    }
    view.look_sensitivity = game::profile::get_float(game::profile::kPlayerMoveSpeed, game::profile::kMoveSpeedLookDefault);

    auto number = [](const engine::Ref<engine::Text>& t, bool trailing) {
        // A hidden text and one without digits both give -1, which keeps "not readable" apart from
        // a real 0.
        if (!shown(t)) return -1;
        return trailing ? trailing_number(t->text) : leading_number(t->text);
    };
    view.health = number(health_, false);
    view.magazine = number(magazine_, false);
    view.reserve = number(reserve_, false);
    view.grenades = number(grenades_, false);
    view.heals = number(heals_, false);
    // These two carry their label in front, so the number is taken from the end.
    view.kills = number(kills_, true);
    view.wave = number(wave_, true);

    view.heal = view.skip = view.next = view.restart = view.home = SeenButton{};
    for (const ButtonSeen& bs : buttons_) {
        engine::Button* b = bs.button.get();
        if (!b || !b->game_object()->active_in_hierarchy() || !b->enabled()) continue;
        SeenButton* slot = nullptr;
        switch (bs.role) {
            case Role::Heal: slot = &view.heal; break;
            case Role::Skip: slot = &view.skip; break;
            case Role::Next: slot = &view.next; break;
            case Role::Restart: slot = &view.restart; break;
            case Role::Home: slot = &view.home; break;
        }
        slot->shown = true;
        // Several buttons can share a role, so the slot is pressable as soon as one of them
        // accepts input. A button that is visible but refuses input still marks the slot as shown.
        slot->interactable = slot->interactable || b->accepts_input();
    }

    view.hint.clear();
    // The first visible hint with text wins.
    for (const auto& h : hints_)
        if (shown(h) && !h->text.empty()) {
            view.hint = h->text;
            break;
        }
    // A touch button is free unless the screen shows it hidden or locked.
    SeenButton* touch_seen[3] = {&view.fire, &view.reload, &view.grenade};
    for (int i = 0; i < 3; ++i) {
        GameObject* g = touch_[i].get();
        *touch_seen[i] = SeenButton{true, true};
        // With no control found, the slot keeps its default of shown and pressable. A found
        // control without a Button component also counts as pressable.
        if (!g) continue;
        touch_seen[i]->shown = g->active_self();
        auto* gate = g->get_component<engine::Button>();
        touch_seen[i]->interactable = !gate || gate->interactable();
    }

    // On the frames between looks, view.parts keeps the positions and distances of the last look,
    // while the eye and angles above are already this frame's.
    if (frame_ % static_cast<std::uint64_t>(std::max(see_every, 1)) == 0) see_parts(world, view);
    ++frame_;
}

}  // namespace game::bot
