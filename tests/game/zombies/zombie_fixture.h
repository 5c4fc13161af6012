/*
 * Builds a ready world for a test: the Audio object stays inactive until its manager has eight
 * named rows, then one frame runs so that activation has taken effect. Afterwards clip_of looks a
 * row up and reads the clip on its source. Terminal logging is off for as long as the fixture
 * lives.
 */
#pragma once
// A small world with physics, navigation and an audio manager holding the zombie sounds.

#include <string>
#include <vector>

#include "content/zombies/zombie_prefabs.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "shell/Audio_Manager.h"

struct ZombieWorld {
    engine::World world;
    engine::log::Capture log;
    Audio_Manager* audio = nullptr;

    ZombieWorld() {
        engine::log::set_terminal(false);
        engine::GameObject* a = engine::GameObject::create("Audio");
        a->set_active(false);  // rows first, then the manager makes their sources
        Audio_Manager::audio_manager_instance.reset();
        audio = a->add_component<Audio_Manager>();
        for (const char* n : {"Z_Deploy", "Z_Attack", "Z_GettingHit", "Z_Die", "Score_Sound", "Game_End_aud",
                              "Projectile_Impact", "RageMode_Sound"}) {
            Audio_Variables v;
            v.name = n;
            audio->Audios.push_back(v);
        }
        a->set_active(true);
        world.run_frames(1);
    }
    ~ZombieWorld() { engine::log::set_terminal(true); }
    // Null comes back for an unknown row as well as for a row without a source.
    engine::ClipRef clip_of(const char* row) {
        auto* r = audio->find_row(row);
        return r && r->source ? r->source->clip : nullptr;
    }
};
