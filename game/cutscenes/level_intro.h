#pragma once
// What the five level intros (missions 0 to 4) share: the start and end steps, the Skip
// wiring and the small steps their dialogue routines are written in. Each intro keeps its
// own fields in its own order; these templates only need the fields by name.

#include <string_view>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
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

/// The intro's start: music, camera and canvas, intro-only objects in, gameplay out, flag on.
template <class Intro>
void start(Intro& s, std::string_view flag, std::string_view who) {
    play_theme(s.CutSceneSound, who);
    if (s.CutSceneCamera) s.CutSceneCamera->set_active(true);
    if (s.CutSceneCanves) s.CutSceneCanves->set_active(true);
    for (auto& o : s.CutSOBJs)
        if (o) o->set_active(true);
    for (auto& o : s.GameOBJs)
        if (o) o->set_active(false);
    if (s.CameraAnim) s.CameraAnim->set_bool(flag, true);
}

/// The intro's end. Showing the gameplay objects is what hands the game to the player.
template <class Intro>
void end(Intro& s, std::string_view flag, std::string_view who) {
    // Skip and the last line can both arrive; the second one finds the intro over and
    // must not start the mission music again.
    if (!s.enabled()) return;
    for (auto& o : s.CutSOBJs)
        if (o) o->set_active(false);
    for (auto& o : s.GameOBJs)
        if (o) o->set_active(true);
    if (s.CameraAnim) s.CameraAnim->set_bool(flag, false);
    // Hiding the camera object stops every dialogue routine still running.
    if (s.CutSceneCamera) s.CutSceneCamera->set_active(false);
    if (s.CutSceneCanves) s.CutSceneCanves->set_active(false);
    s.set_enabled(false);
    play_theme(s.GameBGSound, who);
}

/// Adds the intro's end to Skip once per button, however often the intro is switched on.
template <class Intro, class End>
void wire_skip(Intro& s, engine::Button*& wired, End end_fn) {
    if (s.SkipBTN && wired != s.SkipBTN.get()) {
        wired = s.SkipBTN.get();
        s.SkipBTN->on_click().add_listener(end_fn);
    }
}

}  // namespace intro
