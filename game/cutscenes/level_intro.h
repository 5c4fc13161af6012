#pragma once
// What the five level intros (missions 0 to 4) share: their scene fields, the start and
// end steps, the Skip wiring (LevelIntro), and the small steps their dialogue routines are
// written in. Each intro adds its camera flag and its dialogue routines.

#include <string_view>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

namespace intro {

inline constexpr engine::Vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr engine::Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr engine::Vec4 kGrey{0.5f, 0.5f, 0.5f, 1.0f};

/// "Theme" with the given clip, through the first audio manager in the scene.
void play_theme(const engine::ClipRef& clip, std::string_view who);

/// Shows or hides the dialogue line's object.
void show(const engine::Ref<engine::Text>& line, bool on);
void say(const engine::Ref<engine::Text>& line, std::string_view words);
void colour(const engine::Ref<engine::Text>& line, const engine::Vec4& c);

/// A level intro. Sits switched off on the cut-scene camera; the mission bootstrap switches
/// it on, which starts the intro. The camera path animation starts each dialogue routine
/// by name as an event; the last routine (or Skip) ends the intro and hands the game to
/// the player.
class LevelIntro : public engine::Behaviour {
  public:
    std::vector<engine::Ref<engine::GameObject>> GameOBJs;  // hidden during the intro
    std::vector<engine::Ref<engine::GameObject>> CutSOBJs;  // shown only during the intro
    engine::Ref<engine::Text> DialogeText;
    engine::Ref<engine::Button> SkipBTN;
    engine::Ref<engine::Animator> CameraAnim;
    engine::Ref<engine::GameObject> CutSceneCamera;  // carries this behaviour
    engine::Ref<engine::GameObject> CutSceneCanves;  // the line and Skip
    engine::ClipRef CutSceneSound;  // intro music
    engine::ClipRef GameBGSound;    // mission music, from the intro's end on

    void on_enable() override;

    /// Music, camera and canvas, intro-only objects in, gameplay out, camera flag on.
    void StartCutScene();
    /// The intro's end: Skip and the last dialogue routine call it. Showing the gameplay
    /// objects is what hands the game to the player.
    void StartGame();

  protected:
    /// `flag`: the camera animator's bool of this intro ("LV2"); `who` names it in the log.
    LevelIntro(std::string_view flag, std::string_view who) : flag_(flag), who_(who) {}

  private:
    std::string_view flag_;
    std::string_view who_;
    engine::Button* skip_wired_ = nullptr;
};

}  // namespace intro
