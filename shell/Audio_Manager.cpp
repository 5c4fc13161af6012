/*
 * Gives each row of Audios its own AudioSource and plays, stops and scales sounds by row name.
 * awake() settles which manager is the shared instance and builds the sources; start() then brings
 * in the stored volumes. The volume setters are static, act on the shared instance, and write the
 * level back to the profile. Since a row has a single source, the clip, place and volume set by
 * one call affect later plays of that name.
 */
#include "shell/Audio_Manager.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/common/profile_keys.h"

engine::Ref<Audio_Manager> Audio_Manager::audio_manager_instance;

namespace {

void warn_not_found(std::string_view name) {
    std::string line = "Audio File Named (";
    line += name;
    line += ") Not Found";
    engine::log::warning(line);
}

// The mixer bus of a row, by its name.
engine::AudioBus bus_of(std::string_view name) {
    // The names are matched exactly, so a renamed row silently falls to the Effects bus.
    if (name == "Theme") return engine::AudioBus::Music;
    if (name == "Score_Sound" || name == "Voice_Line") return engine::AudioBus::Voice;
    return engine::AudioBus::Effects;
}

// Which rows give way when voices run short: the player's own sounds never, the zombies' first.
engine::AudioPriority priority_of(std::string_view name) {
    if (name == "Gun_Fire" || name == "Gun_Reload" || name == "P_Pain_aud" || name == "Throw_gernade_sound")
        return engine::AudioPriority::Keep;
    if (name.starts_with("Z_")) return engine::AudioPriority::Low;
    return engine::AudioPriority::Normal;
}

// A manager already marked for destruction does not count, so a new one can take over while the
// old one is still reachable.
bool live(const engine::Ref<Audio_Manager>& m) { return m && !m->destroy_pending(); }

// Below this a row counts as silent: the designed volume shifted by the slider can miss 0
// by a float rounding step (0.8 designed, slider at 0.2).
constexpr float kSilent = 1e-6f;
// The floor used by SetVolume_Sounds() when the shifted volume would reach zero or less.
constexpr float kQuietest = 0.01f;

}  // namespace

Audio_Manager::Audio_Manager() {
    expose("SetVolume_Music", [] { SetVolume_Music(); });
    expose("SetVolume_Sounds", [] { SetVolume_Sounds(); });
}

void Audio_Manager::awake() {
    // A second manager removes its whole game object and returns before making any sources, so the
    // first stays the only instance.
    if (live(audio_manager_instance) && audio_manager_instance.get() != this) {
        engine::destroy(game_object());
        return;
    }
    audio_manager_instance = this;
    for (Audio_Variables& row : Audios) {
        auto* src = game_object()->add_component<engine::AudioSource>();
        row.source = src;
        src->clip = row.clip;
        src->volume = row.vloume;
        // How far the designed volume lies below full: 0.7 gives 0.3. SetVolume_Sounds() subtracts
        // this from the slider value.
        row.offsetvalue = 1.0f - row.vloume;
        src->pitch = row.pitch;
        src->loop = row.loop;
        src->play_on_awake = row.awake;
        src->bus = bus_of(row.name);
        src->priority = priority_of(row.name);
        // SetVolume_Sounds() also sets the bus level, so a source that followed its bus would have
        // the slider applied twice.
        src->follows_bus = false;  // the row's volume holds the setting
        // The source may already have woken before the flag was set.
        if (row.awake && !src->is_playing()) src->play();
    }
}

void Audio_Manager::start() {
    if (auto* first = engine::find_object_of_type<Audio_Manager>()) first->PlaySound("Theme");
    // The sliders must get the stored values before the two setters run. Those read the sliders
    // and save what they find, so in the other order a slider's initial value would overwrite the
    // player's setting.
    if (SoundSlider)
        SoundSlider->set_value(
            game::profile::get_float(game::profile::kSounds, game::profile::kSoundsDefault));
    if (MusicSlider)
        MusicSlider->set_value(game::profile::get_float(game::profile::kMusic, game::profile::kMusicDefault));
    SetVolume_Music();
    SetVolume_Sounds();
}

// The first row with the name wins, so a duplicate further down is never reached. The pointer
// leads into Audios itself, and callers must handle null.
Audio_Variables* Audio_Manager::find_row(std::string_view name) {
    for (Audio_Variables& row : Audios)
        if (row.name == name) return &row;
    warn_not_found(name);
    return nullptr;
}

void Audio_Manager::PlaySound(std::string_view Audio_OBJ_name) {
    Audio_Variables* row = find_row(Audio_OBJ_name);
    if (!row || !row->source) return;
    // Undoes what an earlier PlaySound_Clip_At() left on the shared source, so the sound is heard
    // without a position again.
    row->source->clear_place();
    row->source->spatial_blend = 0.0f;
    row->source->play();
}

void Audio_Manager::StopSound(std::string_view Audio_OBJ_name) {
    Audio_Variables* row = find_row(Audio_OBJ_name);
    if (row && row->source) row->source->stop();
}

void Audio_Manager::PlaySound_Clip(std::string_view Audio_OBJ_name, const engine::ClipRef& clip,
                                   bool Check_If_Playing) {
    Audio_Variables* row = find_row(Audio_OBJ_name);
    if (!row || !row->source) return;
    engine::AudioSource* src = row->source.get();
    // With the flag set, a row that is still sounding is left alone and the new clip is not stored
    // either.
    if (Check_If_Playing && src->is_playing()) return;
    if (clip) src->clip = clip;  // stays for later plays of this name
    src->clear_place();
    src->spatial_blend = 0.0f;
    src->play();
}

void Audio_Manager::PlaySound_Clip_At(std::string_view Audio_OBJ_name, const engine::ClipRef& clip,
                                      bool Check_If_Playing, engine::Vec3 where) {
    Audio_Variables* row = find_row(Audio_OBJ_name);
    if (!row || !row->source) return;
    engine::AudioSource* src = row->source.get();
    // A skipped call changes neither the clip nor the position of the sound that is playing.
    if (Check_If_Playing && src->is_playing()) return;
    if (clip) src->clip = clip;
    // The clip is assigned first because play_at() starts the source; the place stays until a play
    // without position clears it.
    src->play_at(where);
}

void Audio_Manager::SetVolume_Music() {
    Audio_Manager* m = audio_manager_instance.get();
    if (!m) return;
    Audio_Variables* theme = m->find_row("Theme");
    // Without a "Theme" row nothing is applied or saved, neither the bus level nor the profile
    // value.
    if (!theme) return;
    // A scene without a music slider keeps the stored volume.
    const float v = m->MusicSlider
                        ? m->MusicSlider->value()
                        : game::profile::get_float(game::profile::kMusic, game::profile::kMusicDefault);
    if (theme->source) theme->source->volume = v;
    engine::Audio::set_bus_volume(engine::AudioBus::Music, v);
    // Saving here means a slider move is kept for the next start(); without a slider it writes
    // back the value just read, or the default.
    game::profile::set_float(game::profile::kMusic, v);
}

void Audio_Manager::SetVolume_Sounds() {
    Audio_Manager* m = audio_manager_instance.get();
    if (!m) return;
    const float s = m->SoundSlider
                        ? m->SoundSlider->value()
                        : game::profile::get_float(game::profile::kSounds, game::profile::kSoundsDefault);
    // The raw slider value is saved, not a row's shifted volume, so each row can be worked out
    // afresh from it.
    game::profile::set_float(game::profile::kSounds, s);
    engine::Audio::set_bus_volume(engine::AudioBus::Effects, s);
    engine::Audio::set_bus_volume(engine::AudioBus::Voice, s);
    for (Audio_Variables& row : m->Audios) {
        // Rows without Settings keep their designed volume whatever the slider says.
        if (!row.Settings || !row.source) continue;
        // Shifts the designed volume down by as much as the slider is below 1. For a row designed
        // at 0.7 (offset 0.3), slider 1 gives 0.7 and 0.5 gives 0.2; 0.2 gives -0.1, which is
        // raised to 0.01.
        float v = s - row.offsetvalue;
        // Tested before the floor, so a slider at 0 really mutes the row instead of leaving it at
        // kQuietest.
        if (s <= 0.0f)
            v = 0.0f;
        else if (v <= kSilent)
            v = kQuietest;  // never silent while the slider is above 0
        row.source->volume = v;
    }
}
