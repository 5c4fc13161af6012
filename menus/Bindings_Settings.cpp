/*
 * Lets the player rebind controls: a press on a row makes the input system listen, and update
 * looks once per frame for a control that was heard, binds and stores it, and reports the outcome.
 * listening_ holds the action being bound, or -1; waiting_for_lift_ keeps the covering panel up
 * afterwards until the mouse buttons are released. Row number and action number are the same
 * throughout.
 */
#include "menus/Bindings_Settings.h"

#include "engine/input/input.h"
#include "game/common/control_bindings.h"
#include "game/common/strings.h"

namespace {
// The engine's English label, or a translation's "names.action.<id>".
std::string action_label(int action) {
    const auto& a = engine::Bindings::actions()[static_cast<std::size_t>(action)];
    return game::strings::name("action", a.id, a.label);
}
}  // namespace

std::string Bindings_Settings::RowText(int action) {
    const engine::Bindings& b = engine::input().bindings();
    std::string out = action_label(action) + ": ";
    const auto& list = b.controls(action);
    // An action without controls shows a dash, so the row does not end at the colon.
    if (list.empty()) out += "-";
    for (std::size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + list[i];
    return out;
}

void Bindings_Settings::awake() {
    game::apply_stored_bindings();
    for (std::size_t i = 0; i < Rows.size(); ++i)
        if (Rows[i]) Rows[i]->on_click().add_listener([this, i] { Listen(static_cast<int>(i)); });
    if (ResetBTN)
        ResetBTN->on_click().add_listener([this] {
            // Ends a listen in progress first, so that no control heard later lands on top of the
            // defaults.
            StopListening();
            game::reset_bindings();
            if (MessageText) MessageText->text = game::tr("bindings.reset");
            Show();
        });
    if (ListenPanel) {
        ListenPanel->on_click().add_listener([this] {
            // After a bind the panel is still up with listening_ at -1. The release of a bound
            // mouse button can click it then, and must not replace the result message.
            if (listening_ < 0) return;
            StopListening();
            if (MessageText) MessageText->text = game::tr("bindings.unchanged");
        });
        ListenPanel->game_object()->set_active(false);
    }
    Show();
}

void Bindings_Settings::on_disable() { StopListening(); }

void Bindings_Settings::Listen(int action) {
    listening_ = action;
    engine::input().listen_for_control(true);
    if (ListenPanel) ListenPanel->game_object()->set_active(true);
    if (MessageText)
        MessageText->text = game::strings::format(
            "bindings.listen", {{"action", action_label(action)}});
}

void Bindings_Settings::StopListening() {
    // With listening_ at -1 the input system is left alone, so on_disable can call this at any
    // time.
    if (listening_ >= 0) engine::input().listen_for_control(false);
    listening_ = -1;
    waiting_for_lift_ = false;
    if (ListenPanel) ListenPanel->game_object()->set_active(false);
}

void Bindings_Settings::update() {
    engine::InputSystem& in = engine::input();
    if (waiting_for_lift_) {
        // The panel stays until the mouse button that was bound is let go: its release
        // must not click what lies under the panel.
        if (!in.pointer_held(0) && !in.pointer_held(1) && !in.pointer_held(2)) {
            waiting_for_lift_ = false;
            if (ListenPanel) ListenPanel->game_object()->set_active(false);
        }
        return;
    }
    if (listening_ < 0 || in.heard().empty()) return;
    // Control and action are kept before listening ends and listening_ is reset.
    const std::string control = in.heard();
    const int action = listening_;
    in.listen_for_control(false);
    listening_ = -1;
    const std::string label = engine::Bindings::actions()[static_cast<std::size_t>(action)].label;
    std::string why;
    if (control == "Backspace") {
        if (MessageText) MessageText->text = game::tr("bindings.unchanged");
    } else if (game::bind_and_store(action, control, &why)) {
        if (MessageText) MessageText->text = game::strings::format("bindings.bound", {{"action", label}, {"control", control}});
    } else if (MessageText) {
        MessageText->text = game::strings::format("bindings.not_bound", {{"why", why}});
    }
    // Set for every outcome, keys and pad buttons included; with no mouse button down the panel
    // goes at the next update.
    waiting_for_lift_ = true;
    Show();
}

void Bindings_Settings::Show() {
    for (std::size_t i = 0; i < RowTexts.size() && i < static_cast<std::size_t>(engine::Bindings::kActions); ++i)
        if (RowTexts[i]) RowTexts[i]->text = RowText(static_cast<int>(i));
}
