/*
 * Health falls through takeHIT, which hands over to DIE once it reaches zero, while a caller can
 * also use DIE directly to kill at once. DIE plays the sounds, sets the animator's DEAD flag and
 * the DEAD field, starts the dissolve and schedules the object's destruction. Burnvalue holds the
 * dissolve state, and ApplyBurn copies it to the materials.
 */
#include "game/zombies/Enmy_Stats_Script.h"

#include "engine/anim/animator.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "shell/Audio_Manager.h"

namespace {
// A random clip among all but the last (the only one when there is one); null when none.
engine::ClipRef PickButLast(const std::vector<engine::ClipRef>& clips) {
    if (clips.empty()) return nullptr;
    // The upper bound is exclusive, so three clips give range(0, 2), which is index 0 or 1.
    return clips[static_cast<std::size_t>(engine::Random::range(0, static_cast<int>(clips.size()) - 1))];
}
}  // namespace

Audio_Manager* Enmy_Stats_Script::Audio() {
    if (!AuidoMang) AuidoMang = engine::find_object_of_type<Audio_Manager>();
    return AuidoMang.get();
}

void Enmy_Stats_Script::awake() {
    if (!Anim) Anim = game_object()->get_component_in_children<engine::Animator>(true);
    if (isPaintAbleZombie && !ZombieSkins.empty()) {
        const engine::MaterialRef& skin =
            ZombieSkins[static_cast<std::size_t>(engine::Random::range(0, static_cast<int>(ZombieSkins.size())))];
        for (auto& part : ZombiePartsforPaint)
            if (part)
                if (auto* r = part->get_component<engine::MeshRenderer>()) r->set_material(skin);
    }
    DEAD = false;
    MaxHealth = Health;
    Burnvalue = 1.0f;
    ApplyBurn();
    if (Audio_Manager* am = Audio()) {
        if (!Deplying.empty()) am->PlaySound_Clip_At("Z_Deploy", PickButLast(Deplying), true, transform()->position());
    }
}

void Enmy_Stats_Script::ApplyBurn() {
    for (auto& r : AllParts)
        if (r) r->material().set_float("_Progress", Burnvalue);
}

bool Enmy_Stats_Script::takeHIT(float HIT_rate) {
    if (Audio_Manager* am = Audio()) am->PlaySound_Clip_At("Z_GettingHit", GettingHit, false, transform()->position());
    Health -= HIT_rate;
    // The animator's flag, set by DIE, keeps further hits on a dying zombie from starting a second
    // death.
    if (Health <= 0.0f && !(Anim && Anim->get_bool("DEAD"))) {
        DIE(false);
        DEAD = true;
    }
    return DEAD;
}

void Enmy_Stats_Script::DIE(bool IsHeadshot) {
    // A direct kill can arrive with health left, so it is forced below zero to agree with DEAD.
    if (Health > 0.0f) Health = -1.0f;
    Audio_Manager* am = Audio();
    if (am && !Deaths.empty()) am->PlaySound_Clip_At("Z_Die", PickButLast(Deaths), false, transform()->position());
    if (IsHeadshot && am) am->PlaySound_Clip("Score_Sound", Headshot, true);
    // Another head hit on the same zombie may replay the sound but adds no second kill.
    if (IsHeadshot && !head_counted_) {
        head_counted_ = true;
        ++head_shot_kills_;
    }
    if (Anim) Anim->set_bool("DEAD", true);
    DEAD = true;
    start_coroutine(BurningOut());
    engine::destroy(game_object(), 2.0f);
}

engine::Coroutine Enmy_Stats_Script::BurningOut() {
    // About 100 steps of 0.02 s take roughly 2 s, matching the delay before DIE's destroy.
    while (Burnvalue > 0.0f) {
        Burnvalue -= 0.01f;
        co_await engine::seconds(0.02f);
        ApplyBurn();
    }
}

engine::Coroutine Enmy_Stats_Script::BurningIn() {
    while (Burnvalue < 1.0f) {
        Burnvalue += 0.01f;
        co_await engine::seconds(0.01f);
        ApplyBurn();
    }
}
