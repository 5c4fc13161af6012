#pragma once
// BotEyes: fills a BotView from the world the way a player's eyes would: the main camera's
// pose, the zombie body parts that lie inside its view and are not hidden behind level
// geometry (one ray from the eye to each), the strings of the heads-up texts and the
// buttons that are shown. It reads no gameplay state beyond that.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "game/bot/BotView.h"

namespace game::bot {

class BotEyes {
public:
    /// Frames between two looks at the zombies (the view pose and texts are read every frame).
    int see_every = 2;
    /// Frames between two searches of the scene for zombie parts.
    int rescan_every = 12;
    /// Frames between two searches of the scene for texts and buttons: panels come and go
    /// far slower than zombies, and a player takes longer than that to read a new one.
    int ui_rescan_every = 30;
    /// Frames a part's line of sight (seen, or hidden behind the level) stands before its ray
    /// is cast again: about a tenth of a second, below a player's reaction time. Where the
    /// part is, and whether it is in the view, are read at every look.
    int sight_every = 6;
    /// Line-of-sight rays per look, nearest parts first; farther parts count as unseen.
    int max_rays = 40;

    enum class ButtonKind { Heal, Skip, Next, Restart, Home };
    /// A shown button of that kind that would take a finger's press now, else nullptr.
    engine::Button* pressable_button(ButtonKind kind) const;
    /// Shown buttons that take a press now and are labelled `label` (a lesson's "FIRE"). A
    /// finger tries them in turn: the control under a panel's tap target refuses it (covered),
    /// the target takes it.
    void labelled_buttons(std::string_view label, std::vector<engine::Button*>& out) const;

    /// Updates `view` for this frame. Keeps `view.parts` between looks.
    void look(engine::World& world, BotView& view);

    /// Parses the number at the end of a text ("Kills : 12" gives 12); -1 when there is none.
    static int trailing_number(const std::string& s);
    /// The number a text starts with ("12" or "12/120" give 12); -1 when there is none.
    static int leading_number(const std::string& s);

private:
    void rescan(engine::World& world, bool ui);
    void see_parts(engine::World& world, BotView& view);

    struct Part {
        engine::Ref<engine::Collider> collider;
        std::uint64_t body = 0;
        std::uint64_t id = 0;       // the collider's instance id: its sight outlives a rescan
        std::uint64_t checked = 0;  // the look (frame_ + 1) its ray was last cast; 0 never
        bool seen = false;          // what that ray found
    };
    using Role = ButtonKind;
    struct ButtonSeen {
        engine::Ref<engine::Button> button;
        Role role;
    };
    std::vector<Part> parts_;
    std::vector<Part> last_parts_;  // the previous search's, sorted by id: where sights carry over
    std::string kills_label_, wave_label_;  // "Kills : ", "Wave : "
    std::vector<ButtonSeen> buttons_;
    struct Labelled {
        engine::Ref<engine::Button> button;
        std::string label;
    };
    std::vector<Labelled> labelled_;
    std::vector<engine::Ref<engine::Text>> hints_;
    // The touch buttons for "Fire1", "Reload" and "ThrowGrenade".
    engine::Ref<engine::GameObject> touch_[3];
    engine::Ref<engine::Text> health_, magazine_, reserve_, grenades_, heals_, kills_, wave_;
    std::uint32_t sight_mask_ = 0xffffffffu;  // every layer but the player's own body
    engine::Ref<engine::GameObject> player_root_;

    struct Candidate {
        std::size_t part;
        engine::Vec3 position;
        float distance;
        float radius;
        bool head;
    };
    std::vector<Candidate> candidates_;
    std::uint64_t frame_ = 0;
    std::uint64_t last_ui_rescan_ = 0;
    std::size_t last_object_count_ = 0;
};

}  // namespace game::bot
