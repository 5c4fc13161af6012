#include "content/controller/controller_scene.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "content/ui/ui_kit.h"
#include "engine/core/world.h"
#include "engine/ui/on_screen_controls.h"
#include "game/common/control_bindings.h"
#include "game/common/profile_keys.h"
#include "game/common/strings.h"
#include "game/mission/MissionHeader_Manger.h"
#include "game/mission/MissionProgression_Script.h"
#include "game/mission/MissionShop_Manager.h"
#include "game/mission/PauseSettings_Manger.h"
#include "game/player/playercontroller.h"

namespace content {

using namespace engine;

namespace {

// The action buttons' looks; where they sit comes from the pad layout (same order).
struct ButtonLook {
    const char* button;
    const char* icon;
    Vec4 colour;
};
constexpr Vec4 kGrey{0.05f, 0.06f, 0.08f, 0.5f};
constexpr ButtonLook kButtons[] = {
    {"Fire1", "icon/pad_fire", {0.75f, 0.12f, 0.08f, 0.62f}},
    {"Reload", "icon/pad_reload", kGrey},
    {"Run1", "icon/pad_run", kGrey},
    {"Aim", "icon/pad_aim", kGrey},
    {"Crouch", "icon/pad_crouch", kGrey},
    {"Jump", "icon/pad_jump", kGrey},
    {"Melee", "icon/pad_knife", kGrey},
    {"ThrowGrenade", "icon/pad_grenade", {0.22f, 0.28f, 0.08f, 0.6f}},
};
// The icon's share of its round button.
constexpr float kIconShare = 0.55f;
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
    // The pause menu shows one side's marker and hides the other; both or neither shown
    // (a side the settings never write) leaves the pad as it is.
    const bool l = left_set && left_set->active_self(), r = right_set && right_set->active_self();
    if (l != r && r != laid_right_) lay_out(r);
    GameObject* c = controls.get();
    if (!c) return;
    const bool show = in_play() && !covered();
    if (c->active_self() != show) c->set_active(show);
}

void ControlsFollowPlayer::lay_out(bool right) {
    laid_right_ = right;
    const Anchor stick_corner = right ? Anchor::BottomRight : Anchor::BottomLeft;
    const Anchor button_corner = right ? Anchor::BottomLeft : Anchor::BottomRight;
    const float mirror = right ? -1.0f : 1.0f;  // x offsets below are for buttons on the right
    if (RectTransform* pad = look_pad.get()) {
        pad->anchor_min = right ? Vec2(0.0f, 0.0f) : Vec2(0.5f, 0.0f);
        pad->anchor_max = right ? Vec2(0.5f, 1.0f) : Vec2(1.0f, 1.0f);
        pad->pivot = Vec2(0.5f);
        pad->size_delta = Vec2(0.0f, -kLookPadTop);
        pad->anchored_position = Vec2(0.0f, -kLookPadTop * 0.5f);
    }
    // The layout is for the stick on the left; the other side is its mirror image.
    const PadSpot& sp = layout.spots[0];
    if (RectTransform* st = stick.get()) st->place(stick_corner, Vec2(mirror * sp.corner.x, sp.corner.y), Vec2(sp.size));
    for (std::size_t i = 0; i < buttons.size() && i + 1 < layout.spots.size(); ++i)
        if (RectTransform* b = buttons[i].get()) {
            const PadSpot& s = layout.spots[i + 1];
            b->place(button_corner, Vec2(mirror * (s.corner.x + s.size - kReferenceWidth), s.corner.y), Vec2(s.size));
        }
}

GameObject* build_controller() {
    const bool right = stick_on_right(game::profile::get_int(game::profile::kPlayerControlSet, 0));
    game::apply_stored_bindings();
    GameObject* root = ui::canvas("TouchControls", kControllerSortOrder);
    GameObject* controls = ui::node("Controls", root->transform());
    Transform* r = controls->transform();
    auto* follow = root->add_component<ControlsFollowPlayer>();
    follow->controls = controls;
    follow->layout = stored_pad_layout();
    // The side markers the pause menu switches (empty: nothing to draw or touch).
    follow->left_set = ui::node("PadSideL", root->transform());
    follow->right_set = ui::node("PadSideR", root->transform());
    follow->left_set->set_active(!right);
    follow->right_set->set_active(right);

    // First child: drawn and hit below the buttons that sit on it.
    GameObject* pad = ui::node("LookPad", r);
    follow->look_pad = pad->add_component<RectTransform>();
    pad->add_component<Image>()->color = Vec4(1.0f, 1.0f, 1.0f, 0.0f);  // invisible, still touchable
    auto* look = pad->add_component<LookPad>();
    look->horizontal_axis = "Mouse X";
    look->vertical_axis = "Mouse Y";
    look->held_button = "LookAtT";

    Image* stick_base = ui::image(r, "MoveStick", Anchor::BottomLeft, Vec2(0.0f), Vec2(follow->layout.spots[0].size),
                                  Vec4(0.1f, 0.1f, 0.1f, 0.45f));
    stick_base->sprite = "circle";
    follow->stick = stick_base->game_object()->get_component<RectTransform>();
    auto* stick = stick_base->game_object()->add_component<OnScreenStick>();
    stick->horizontal_axis = "Horizontal";
    stick->vertical_axis = "Vertical";
    Image* knob = ui::image(stick_base->transform(), "MoveStickKnob", Anchor::Center, Vec2(0.0f),
                            Vec2(follow->layout.spots[0].size * 0.42f),
                            Vec4(0.8f, 0.8f, 0.8f, 0.6f));
    knob->sprite = "circle";
    knob->raycast_target = false;  // the stick takes the finger, not its knob
    stick->knob = knob->game_object()->get_component<RectTransform>();

    for (const ButtonLook& b : kButtons) {
        const PadSpot& spot = follow->layout.spots[static_cast<std::size_t>(follow->layout.index_of(b.button))];
        Image* img = ui::image(r, std::string(b.button) + "Button", Anchor::BottomRight, Vec2(0.0f), Vec2(spot.size),
                               b.colour);
        img->sprite = "circle";
        // A lock: the touch button takes no finger while this is not interactable (the
        // tutorial keeps fire, reload and grenade locked until their lessons).
        img->game_object()->add_component<Button>()->target_graphic = img;
        img->game_object()->add_component<OnScreenButton>()->button_name = b.button;
        Text* label = ui::text(img->transform(), std::string(b.button) + "Label", Anchor::Stretch, Vec2(0.0f),
                               Vec2(0.0f), game::tr(spot.label), spot.size > 90.0f ? ui::Type::Small : ui::Type::Tiny);
        label->bold = true;
        label->game_object()->set_active(false);
        Image* rim = ui::image(img->transform(), std::string(b.button) + "Rim", Anchor::Stretch, Vec2(0.0f), Vec2(0.0f),
                               Vec4(1.0f, 1.0f, 1.0f, 0.35f));
        rim->sprite = "icon/pad_ring";
        rim->raycast_target = false;
        Image* icon = ui::image(img->transform(), std::string(b.button) + "Icon", Anchor::Center, Vec2(0.0f),
                                Vec2(spot.size * kIconShare), Vec4(1.0f, 1.0f, 1.0f, 0.95f));
        icon->sprite = b.icon;
        icon->preserve_aspect = true;
        icon->raycast_target = false;  // the button takes the finger
        follow->buttons.emplace_back(img->game_object()->get_component<RectTransform>());
    }
    follow->lay_out(right);
    return root;
}

}  // namespace content
