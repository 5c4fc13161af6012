#include "content/controller/controller_scene.h"

#include <algorithm>
#include <string>

#include "content/controller/ui_parts.h"
#include "engine/core/world.h"
#include "engine/ui/on_screen_controls.h"
#include "game/common/profile_keys.h"
#include "game/mission/MissionHeader_Manger.h"
#include "game/mission/MissionProgression_Script.h"
#include "game/mission/MissionShop_Manager.h"
#include "game/mission/PauseSettings_Manger.h"
#include "game/player/playercontroller.h"

namespace content {

using namespace engine;

namespace {

// Action buttons as laid out with the stick on the left: offsets of each button's
// bottom-right corner from the screen's bottom-right corner (reference pixels). The
// heads-up display keeps this side free apart from the kill counters at the top and the
// grenade count on its button; with the stick on the right everything is mirrored.
struct ButtonSpot {
    const char* button;
    const char* label;
    Vec2 offset;
    float size;
    Vec4 colour;
};
constexpr Vec4 kGrey{0.15f, 0.15f, 0.15f, 0.65f};
constexpr ButtonSpot kButtons[] = {
    {"Fire1", "FIRE", {-60.0f, 40.0f}, 140.0f, {0.7f, 0.12f, 0.1f, 0.7f}},
    {"Reload", "RELOAD", {-240.0f, 40.0f}, 80.0f, kGrey},
    {"Run1", "RUN", {-380.0f, 40.0f}, 80.0f, kGrey},
    {"Aim", "AIM", {-240.0f, 150.0f}, 96.0f, kGrey},
    {"Crouch", "CROUCH", {-380.0f, 150.0f}, 80.0f, kGrey},
    {"Jump", "JUMP", {-60.0f, 210.0f}, 96.0f, kGrey},
    {"Melee", "KNIFE", {-240.0f, 280.0f}, 80.0f, kGrey},
    {"ThrowGrenade", "GRENADE", kGrenadeButtonOffset, kGrenadeButtonSize, {0.25f, 0.3f, 0.1f, 0.65f}},
};
constexpr Vec2 kStickOffset{60.0f, 40.0f};  // from the stick side's bottom corner
constexpr float kStickSize = 240.0f;
// The look pad covers the button side's half below the top band, where the pause and
// turn buttons of the heads-up display sit (a lower canvas: the pad would take their touches).
constexpr float kLookPadTop = 110.0f;
// The search for the player walks every object: not every frame while there is none.
constexpr int kSearchEvery = 30;

}  // namespace

bool stick_on_right(int control_set) { return control_set == 1; }

bool ControlsFollowPlayer::in_play() const {
    playercontroller* pc = player_.get();
    if (!pc) return true;
    if (!pc->game_object()->active_in_hierarchy()) return false;
    // The heads-up display is hidden by intros and the pause menu while the body stays.
    Text* hud = pc->healthtext.get();
    return !hud || hud->game_object()->active_in_hierarchy();
}

bool ControlsFollowPlayer::covered() const {
    for (const Ref<GameObject>& g : covers_)
        if (g && g->active_in_hierarchy()) return true;
    return false;
}

void ControlsFollowPlayer::look_around() {
    World& w = World::current();
    player_ = w.find_object_of_type<playercontroller>(true);
    // After a loss the player stays in the scene: the screens themselves say when to go.
    covers_.clear();
    auto cover = [this](const auto& found) {
        for (auto* b : found) covers_.emplace_back(b->game_object());
    };
    cover(w.find_objects_of_type<MissionProgression_Script>(true));
    cover(w.find_objects_of_type<MissionHeader_Manger>(true));
    cover(w.find_objects_of_type<MissionShop_Manager>(true));
    cover(w.find_objects_of_type<PauseSettings_Manger>(true));
    if (joined_pause_) return;
    if (auto* pause = w.find_object_of_type<PauseSettings_Manger>(true)) {
        // The pad is built after the mission scene: its layouts join the pause menu's sets.
        auto join = [](std::vector<Ref<GameObject>>& set, const Ref<GameObject>& g) {
            if (g && std::find(set.begin(), set.end(), g) == set.end()) set.push_back(g);
        };
        join(pause->LeftControlSetOBJs, left_set);
        join(pause->RightControlSetOBJs, right_set);
        joined_pause_ = true;
    }
}

void ControlsFollowPlayer::late_update() {
    if ((!player_ || !joined_pause_) && --frames_to_search_ <= 0) {
        look_around();
        frames_to_search_ = kSearchEvery;
    }
    GameObject* c = controls.get();
    if (!c) return;
    const bool show = in_play() && !covered();
    if (c->active_self() != show) c->set_active(show);
}

namespace {

// One layout of the pad under `parent`: the look pad on the buttons' half, the stick in
// its corner and the action buttons in the other.
GameObject* build_pad_set(Transform* parent, bool right) {
    const Anchor stick_corner = right ? Anchor::BottomRight : Anchor::BottomLeft;
    const Anchor button_corner = right ? Anchor::BottomLeft : Anchor::BottomRight;
    const float mirror = right ? -1.0f : 1.0f;  // x offsets below are for buttons on the right

    GameObject* set = ui::node(right ? "PadSetR" : "PadSetL", parent);
    Transform* r = set->transform();

    // First child: drawn and hit below the buttons that sit on it.
    GameObject* pad = ui::node("LookPad", r);
    auto* pad_rect = pad->add_component<RectTransform>();
    pad_rect->anchor_min = right ? Vec2(0.0f, 0.0f) : Vec2(0.5f, 0.0f);
    pad_rect->anchor_max = right ? Vec2(0.5f, 1.0f) : Vec2(1.0f, 1.0f);
    pad_rect->pivot = Vec2(0.5f);
    pad_rect->size_delta = Vec2(0.0f, -kLookPadTop);
    pad_rect->anchored_position = Vec2(0.0f, -kLookPadTop * 0.5f);
    pad->add_component<Image>()->color = Vec4(1.0f, 1.0f, 1.0f, 0.0f);  // invisible, still touchable
    auto* look = pad->add_component<LookPad>();
    look->horizontal_axis = "Mouse X";
    look->vertical_axis = "Mouse Y";
    look->held_button = "LookAtT";

    Image* stick_base = ui::image(r, "MoveStick", stick_corner, Vec2(mirror * kStickOffset.x, kStickOffset.y),
                                  Vec2(kStickSize), Vec4(0.1f, 0.1f, 0.1f, 0.45f));
    stick_base->sprite = "circle";
    auto* stick = stick_base->game_object()->add_component<OnScreenStick>();
    stick->horizontal_axis = "Horizontal";
    stick->vertical_axis = "Vertical";
    Image* knob = ui::image(stick_base->transform(), "MoveStickKnob", Anchor::Center, Vec2(0.0f), Vec2(100.0f),
                            Vec4(0.8f, 0.8f, 0.8f, 0.6f));
    knob->sprite = "circle";
    knob->raycast_target = false;  // the stick takes the finger, not its knob
    stick->knob = knob->game_object()->get_component<RectTransform>();

    for (const ButtonSpot& b : kButtons) {
        Image* img = ui::image(r, std::string(b.button) + "Button", button_corner,
                               Vec2(mirror * b.offset.x, b.offset.y), Vec2(b.size), b.colour);
        img->sprite = "rounded";
        img->game_object()->add_component<OnScreenButton>()->button_name = b.button;
        Text* label = ui::text(img->transform(), std::string(b.button) + "Label", Anchor::Stretch, Vec2(0.0f),
                               Vec2(0.0f), b.label, b.size > 90.0f ? 20 : 16);
        label->bold = true;
    }
    return set;
}

}  // namespace

GameObject* build_controller() {
    const bool right = stick_on_right(game::profile::get_int(game::profile::kPlayerControlSet, 0));
    GameObject* root = ui::canvas("TouchControls", kControllerSortOrder);
    GameObject* controls = ui::node("Controls", root->transform());
    auto* follow = root->add_component<ControlsFollowPlayer>();
    follow->controls = controls;
    follow->left_set = build_pad_set(controls->transform(), false);
    follow->right_set = build_pad_set(controls->transform(), true);
    follow->left_set->set_active(!right);
    follow->right_set->set_active(right);
    return root;
}

}  // namespace content
