#include "game/player/player_links.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/common/receivers.h"
#include "shell/Audio_Manager.h"


using namespace engine;

namespace player_links {

bool zombie_hit(GameObject* part, float damage, float force) {
    if (!part) return false;
    auto* d = part->get_component<game::ShotTarget>();
    return d && d->OnShot_hit(damage, force);
}

void score_kill(GameObject* game_manager) {
    if (!game_manager) {
        log::warning("no game manager to count the kill");
        return;
    }
    if (auto* s = game_manager->get_component<game::ScoreKeeper>()) s->SetCountText();
}

namespace {

// The scene's score and audio manager, kept once found: every melee blow on the player
// asks for both, and a scene search per blow is too dear with a crowd. A kept one counts
// only while it is what the search would find (alive and in the active hierarchy); the
// Refs read empty once their object is gone, a new world included.
game::ScoreKeeper* scene_score() {
    static Ref<Behaviour> kept;
    static game::ScoreKeeper* kept_score = nullptr;  // the same object as `kept`
    Behaviour* b = kept.get();
    if (b && !b->destroy_pending() && !b->game_object()->destroy_pending() && b->game_object()->active_in_hierarchy())
        return kept_score;
    kept_score = find_object_of_type<game::ScoreKeeper>();
    kept = dynamic_cast<Behaviour*>(kept_score);
    return kept_score;
}

Audio_Manager* scene_audio() {
    static Ref<Audio_Manager> kept;
    Audio_Manager* am = kept.get();
    Audio_Manager* slot = Audio_Manager::audio_manager_instance.get();
    if (am && !am->destroy_pending() && (!slot || slot == am)) return am;
    am = slot;
    if (!am) am = find_object_of_type<Audio_Manager>();
    kept = am;
    return am;
}

}  // namespace

void score_player_hurt() {
    if (auto* s = scene_score()) s->KillStreakTextSet(true);
}

void score_mission_failed() {
    if (auto* s = scene_score()) s->MissionFailedSet();
}

void rage_bullet_kill(GameObject* firer) {
    if (!firer) return;
    // Rage sits on the view that carries the firer (turning it turns the aim): look upwards too.
    if (auto* r = firer->get_component_in_parent<game::RageKillListener>()) r->bullet_killed();
}

void barrel_hit(GameObject* barrel, float damage) {
    if (!barrel) return;
    if (auto* b = barrel->get_component<game::BarrelTarget>()) b->Barrel_hit(damage);
}

bool enemy_life(GameObject* hit, float& life) {
    if (!hit) return false;
    auto* stats = hit->get_component_in_parent<game::EnemyLife>();
    if (!stats) return false;
    life = stats->GetEnemyLife();
    return true;
}

void play_sound(std::string_view name, const ClipRef& clip, bool check_if_playing) {
    if (Audio_Manager* am = scene_audio()) am->PlaySound_Clip(name, clip, check_if_playing);
}

void play_sound_at(std::string_view name, const ClipRef& clip, bool check_if_playing, Vec3 where) {
    if (Audio_Manager* am = scene_audio()) am->PlaySound_Clip_At(name, clip, check_if_playing, where);
}

void set_cutscene_canrotate(bool on) {
    if (auto* c = find_object_of_type<game::OrbitCamera>()) c->set_canrotate(on);
}

}  // namespace player_links
