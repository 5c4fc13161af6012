#pragma once
// What the cut-scenes on the cut-scene camera share (CutScene: the level intros of
// missions 0 to 4 and the street's run-in): their scene fields, the start, the hand-back
// to the player and the Skip wiring. What the five level intros share besides
// (LevelIntro: their mission music and end), and the small steps their dialogue routines
// are written in. Each intro adds its camera flag and its dialogue routines.

#include <functional>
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

/// A camera cut-scene. Sits switched off on the cut-scene camera; the mission bootstrap
/// switches it on, which starts it; its end hands the game to the player.
class CutScene : public engine::Behaviour {
  public:
    std::vector<engine::Ref<engine::GameObject>> GameOBJs;  // hidden during the cut-scene
    std::vector<engine::Ref<engine::GameObject>> CutSOBJs;  // shown only during the cut-scene
    engine::Ref<engine::Text> DialogeText;
    engine::Ref<engine::Button> SkipBTN;
    engine::Ref<engine::Animator> CameraAnim;
    engine::Ref<engine::GameObject> CutSceneCamera;  // carries this behaviour
    engine::Ref<engine::GameObject> CutSceneCanves;  // the line and Skip
    engine::ClipRef CutSceneSound;                   // the cut-scene's music

  protected:
    /// Music, camera and canvas, cut-scene objects in, gameplay out, the camera animator's
    /// bool `flag` on; `who` names the cut-scene in the log.
    void begin_cut_scene(std::string_view flag, std::string_view who);
    /// Cut-scene objects out, gameplay in (that hands the game to the player), `flag` off,
    /// camera and canvas hidden, this behaviour off. False when it was over already.
    bool end_cut_scene(std::string_view flag);
    /// A tap on Skip calls `end`; added once per button, however often the cut-scene is
    /// switched on.
    void wire_skip(std::function<void()> end);

  private:
    engine::Button* skip_wired_ = nullptr;
};

/// A level intro. The camera path animation starts each dialogue routine by name as an
/// event; the last routine (or Skip) ends the intro.
class LevelIntro : public CutScene {
  public:
    engine::ClipRef GameBGSound;  // mission music, from the intro's end on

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
};

}  // namespace intro
