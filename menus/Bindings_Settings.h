#pragma once
// Bindings_Settings: the controls page's list of actions and what drives each. A press on
// a row listens for the next key, mouse button or pad button and binds it to that row's
// action (stored in the profile at once); Backspace or a tap on the listening panel
// cancels. A binding that would leave fire or pause without a control is refused and the
// reason shown. Reset puts every binding back to its default.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

class Bindings_Settings : public engine::Behaviour {
  public:
    /// One row per action, in the bindings' order (engine::Bindings::actions()).
    std::vector<engine::Ref<engine::Button>> Rows;
    std::vector<engine::Ref<engine::Text>> RowTexts;
    engine::Ref<engine::Button> ResetBTN;
    engine::Ref<engine::Text> MessageText;
    /// Covers the page while listening, so the click that is being bound reaches no button.
    engine::Ref<engine::Button> ListenPanel;

    void awake() override;
    void update() override;
    void on_disable() override;

    /// The row shown for an action: "Fire: Mouse Left, Pad RT".
    static std::string RowText(int action);

  private:
    void Listen(int action);
    void StopListening();
    void Show();
    int listening_ = -1;
    bool waiting_for_lift_ = false;  // bound by a mouse button still held
};
