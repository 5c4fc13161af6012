#pragma once
// Audio_Manager: the scene's table of named sounds, one audio source per row, and the
// music and sound-effects volumes kept in the profile. Behaviours play, stop and re-clip
// a sound by its name; a name with no row only logs a warning.
// Rows carry their settings' volume themselves (the rules below); they still name their
// mixer bus: "Theme" music, the announcements voice, the rest effects. The two settings
// also set the music and effects/voice bus gains for the sources outside the table.

#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/ui/slider.h"
#include "shell/Audio_Variables.h"

class Audio_Manager : public engine::Behaviour {
  public:
    Audio_Manager();

    engine::Ref<engine::Slider> MusicSlider;  // value 0..1
    engine::Ref<engine::Slider> SoundSlider;  // value 0..1
    std::vector<Audio_Variables> Audios;      // designer order; the first row of a name wins
    /// The scene's live audio manager.
    static engine::Ref<Audio_Manager> audio_manager_instance;

    void awake() override;
    void start() override;

    void PlaySound(std::string_view Audio_OBJ_name);
    void StopSound(std::string_view Audio_OBJ_name);
    /// A null clip keeps the row's clip; with Check_If_Playing a sounding row is left alone.
    void PlaySound_Clip(std::string_view Audio_OBJ_name, const engine::ClipRef& clip, bool Check_If_Playing);
    /// PlaySound_Clip sounding from a place in the world (the emitter): the row's one voice
    /// moves there, falling off with the distance to the listener.
    void PlaySound_Clip_At(std::string_view Audio_OBJ_name, const engine::ClipRef& clip, bool Check_If_Playing,
                           engine::Vec3 where);

    /// Applies MusicSlider to the "Theme" row and stores it.
    static void SetVolume_Music();
    /// Stores SoundSlider and applies it to every row with Settings.
    static void SetVolume_Sounds();

    /// The first row named `name`, or null (with the not-found warning).
    Audio_Variables* find_row(std::string_view name);
};
