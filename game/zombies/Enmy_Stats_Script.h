#pragma once
// Enmy_Stats_Script: a zombie's health, death, death sounds and dissolve. Sits on the
// zombie's root; body parts hurt it through takeHIT and DIE.

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/common/receivers.h"

namespace engine {
class Animator;
}
class Audio_Manager;

class Enmy_Stats_Script : public engine::Behaviour, public game::EnemyLife {
public:
    engine::Ref<engine::Animator> Anim;
    float Health = 100.0f;
    float MaxHealth = 0.0f;
    std::vector<engine::Ref<engine::MeshRenderer>> AllParts;
    float Burnvalue = 0.0f;  // dissolve, 1 visible .. 0 gone
    engine::Ref<engine::AudioSource> SoundSource;  // not used
    std::vector<engine::ClipRef> Deplying;
    std::vector<engine::ClipRef> Deaths;
    engine::ClipRef Headshot;
    engine::ClipRef GettingHit;
    bool isPaintAbleZombie = false;
    std::vector<engine::MaterialRef> ZombieSkins;
    std::vector<engine::Ref<engine::GameObject>> ZombiePartsforPaint;
    bool DEAD = false;
    engine::Ref<Audio_Manager> AuidoMang;

    void awake() override;

    /// Lowers health; true when the zombie is dead afterwards.
    bool takeHIT(float HIT_rate);
    void DIE(bool IsHeadshot);
    float GetEnemyLife() const override { return Health / MaxHealth; }
    bool ISdead() const { return DEAD; }
    engine::Coroutine BurningIn();

    /// Zombies killed by a head hit since the process started (the balance report reads it).
    static long head_shot_kills() { return head_shot_kills_; }

private:
    engine::Coroutine BurningOut();
    void ApplyBurn();
    Audio_Manager* Audio();
    bool head_counted_ = false;
    inline static long head_shot_kills_ = 0;
};
