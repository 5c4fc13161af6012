#include "content/controller/controller_scene.h"

#include <string>

#include "content/controller/ui_parts.h"
#include "engine/ui/on_screen_controls.h"
#include "game/common/profile_keys.h"

namespace content {

using namespace engine;

namespace {

// Action buttons as laid out with the stick on the left: offsets from the bottom-right
// corner (reference pixels). They keep clear of the heads-up display's own buttons and
// counters along the right edge; with the stick on the right everything is mirrored.
struct ButtonSpot {
    const char* button;
    const char* label;
    Vec2 offset;
    float size;
    Vec4 colour;
};
constexpr ButtonSpot kButtons[] = {
    {"Fire1", "FIRE", {-300.0f, 40.0f}, 140.0f, {0.7f, 0.12f, 0.1f, 0.7f}},
    {"Aim", "AIM", {-300.0f, 200.0f}, 96.0f, {0.15f, 0.15f, 0.15f, 0.65f}},
    {"Reload", "RELOAD", {-460.0f, 40.0f}, 80.0f, {0.15f, 0.15f, 0.15f, 0.65f}},
    {"Run1", "RUN", {-460.0f, 140.0f}, 80.0f, {0.15f, 0.15f, 0.15f, 0.65f}},
    {"ThrowGrenade", "GRENADE", {-300.0f, 320.0f}, 80.0f, {0.25f, 0.3f, 0.1f, 0.65f}},
    {"Melee", "KNIFE", {-420.0f, 320.0f}, 80.0f, {0.15f, 0.15f, 0.15f, 0.65f}},
    {"Jump", "JUMP", {-160.0f, 280.0f}, 96.0f, {0.15f, 0.15f, 0.15f, 0.65f}},
    {"Crouch", "CROUCH", {-160.0f, 400.0f}, 80.0f, {0.15f, 0.15f, 0.15f, 0.65f}},
};
constexpr Vec2 kStickOffset{300.0f, 40.0f};  // from the stick side's bottom corner
constexpr float kStickSize = 240.0f;
// The look pad covers the button side's half below the top band (the twist button) and
// short of the edge strip where the heads-up display has its weapon and heal buttons.
constexpr float kLookPadEdge = 290.0f;
constexpr float kLookPadTop = 110.0f;

}  // namespace

bool stick_on_right(int control_set) { return control_set == 1; }

GameObject* build_controller() {
    const bool right = stick_on_right(game::profile::get_int(game::profile::kPlayerControlSet, 0));
    const Anchor stick_corner = right ? Anchor::BottomRight : Anchor::BottomLeft;
    const Anchor button_corner = right ? Anchor::BottomLeft : Anchor::BottomRight;
    const float mirror = right ? -1.0f : 1.0f;  // x offsets below are for buttons on the right

    GameObject* root = ui::canvas("TouchControls", kControllerSortOrder);
    Transform* r = root->transform();

    // First child: drawn and hit below the buttons that sit on it.
    GameObject* pad = ui::node("LookPad", r);
    auto* pad_rect = pad->add_component<RectTransform>();
    pad_rect->anchor_min = right ? Vec2(0.0f, 0.0f) : Vec2(0.5f, 0.0f);
    pad_rect->anchor_max = right ? Vec2(0.5f, 1.0f) : Vec2(1.0f, 1.0f);
    pad_rect->pivot = Vec2(0.5f);
    pad_rect->size_delta = Vec2(-kLookPadEdge, -kLookPadTop);
    pad_rect->anchored_position = Vec2(-mirror * kLookPadEdge * 0.5f, -kLookPadTop * 0.5f);
    pad->add_component<Image>()->color = Vec4(1.0f, 1.0f, 1.0f, 0.0f);  // invisible, still touchable
    auto* look = pad->add_component<LookPad>();
    look->horizontal_axis = "Mouse X";
    look->vertical_axis = "Mouse Y";
    look->held_button = "LookAtT";

    Image* stick_base = ui::image(r, "MoveStick", stick_corner, Vec2(mirror * kStickOffset.x, kStickOffset.y),
                                  Vec2(kStickSize), Vec4(0.1f, 0.1f, 0.1f, 0.45f));
    stick_base->sprite = "stick_base";
    auto* stick = stick_base->game_object()->add_component<OnScreenStick>();
    stick->horizontal_axis = "Horizontal";
    stick->vertical_axis = "Vertical";
    Image* knob = ui::image(stick_base->transform(), "MoveStickKnob", Anchor::Center, Vec2(0.0f), Vec2(100.0f),
                            Vec4(0.8f, 0.8f, 0.8f, 0.6f));
    knob->raycast_target = false;  // the stick takes the finger, not its knob
    stick->knob = knob->game_object()->get_component<RectTransform>();

    for (const ButtonSpot& b : kButtons) {
        Image* img = ui::image(r, std::string(b.button) + "Button", button_corner,
                               Vec2(mirror * b.offset.x, b.offset.y), Vec2(b.size), b.colour);
        img->game_object()->add_component<OnScreenButton>()->button_name = b.button;
        ui::text(img->transform(), std::string(b.button) + "Label", Anchor::Stretch, Vec2(0.0f), Vec2(0.0f),
                 b.label, 18);
    }
    return root;
}

}  // namespace content
