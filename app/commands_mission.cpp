// Script commands that bring a mission to its end quickly and read the named sounds.
//
//   hurt_player DAMAGE               the player takes DAMAGE through its own damage call, with
//                                    no attacker (as a thrown object's burst hurts it)
//   kill_zombies N [MAX_FRAMES]      holds while living zombies are killed as they appear, each by
//                                    a head shot reported to the score as the gun's firer does,
//                                    until N have died or the mission is decided
//   expect_sound NAME true|false     the named sound's source is (not) playing
//   expect_sound_volume NAME VALUE   its source's volume (within 1e-3)

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/commands.h"
#include "engine/audio/audio_source.h"
#include "engine/automation/script_numbers.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/common/layers_and_tags.h"
#include "game/mission/Score_Script.h"
#include "game/player/player_links.h"
#include "game/player/playercontroller.h"
#include "shell/Audio_Manager.h"

namespace app {

namespace {

using engine::GameObject;
using engine::ScriptLine;
using engine::StepResult;
using engine::World;

playercontroller* live_player() {
    for (playercontroller* p : World::current().find_objects_of_type<playercontroller>())
        if (!p->game_object()->destroy_pending()) return p;
    return nullptr;
}

// One head shot on every living zombie in the scene; returns the kills.
int shoot_every_zombie(int at_most) {
    World& w = World::current();
    Score_Script* score = w.find_object_of_type<Score_Script>();
    int kills = 0;
    for (auto& o : w.objects()) {
        if (kills >= at_most) break;
        GameObject* part = o.get();
        if (!part->active_in_hierarchy() || part->destroy_pending() || !part->compare_tag(game::tags::kZombieHead))
            continue;
        if (!player_links::zombie_hit(part, 1.0e6f, 0.0f)) continue;
        player_links::score_kill(score ? score->game_object() : nullptr);
        ++kills;
    }
    return kills;
}

Audio_Variables* sound_row(const std::string& name, std::string* why) {
    Audio_Manager* m = World::current().find_object_of_type<Audio_Manager>();
    if (!m) {
        *why = "no audio manager in the scene";
        return nullptr;
    }
    Audio_Variables* row = m->find_row(name);
    if (!row || !row->source) *why = "the audio manager has no sound named '" + name + "'";
    return row && row->source ? row : nullptr;
}

}  // namespace

void register_mission_commands(engine::ScriptRunner& runner) {
    runner.add_command("hurt_player", "hurt_player DAMAGE", 1, 1, [](const ScriptLine& l) {
        double d = 0;
        if (!engine::script::parse_float(l.args[0], d) || d < 0) return StepResult::fail("expected a damage of 0 or more");
        playercontroller* p = live_player();
        if (!p) return StepResult::fail("no player in play");
        p->Damage(static_cast<float>(d), nullptr);
        return StepResult::next();
    });

    runner.add_command("kill_zombies", "kill_zombies N [MAX_FRAMES]", 1, 2, [](const ScriptLine& l) {
        double n = 0, max_frames = 6000;
        if (!engine::script::parse_float(l.args[0], n) || n < 1) return StepResult::fail("expected a count of 1 or more");
        if (l.args.size() > 1 && (!engine::script::parse_float(l.args[1], max_frames) || max_frames < 1))
            return StepResult::fail("expected MAX_FRAMES of 1 or more");
        struct Progress {
            int wanted, killed = 0, frames = 0, max_frames;
        };
        auto p = std::make_shared<Progress>(Progress{static_cast<int>(n), 0, 0, static_cast<int>(max_frames)});
        auto step = [p] {
            Score_Script* score = World::current().find_object_of_type<Score_Script>();
            if (score && score->GameEnd) return true;
            p->killed += shoot_every_zombie(p->wanted - p->killed);
            if (p->killed >= p->wanted) return true;
            if (++p->frames >= p->max_frames) {
                // The next check of the script (a score text, an end screen) fails with its line.
                engine::log::warning(engine::str("kill_zombies: ", p->killed, " of ", p->wanted, " killed in time"));
                return true;
            }
            return false;
        };
        if (step()) return StepResult::next();
        return StepResult::wait_until(step);
    });

    runner.add_command("expect_sound", "expect_sound NAME true|false", 2, 2, [](const ScriptLine& l) {
        if (l.args[1] != "true" && l.args[1] != "false") return StepResult::fail("expected true or false");
        std::string why;
        Audio_Variables* row = sound_row(l.args[0], &why);
        if (!row) return StepResult::fail(why);
        const bool want = l.args[1] == "true";
        if (row->source->is_playing() != want)
            return StepResult::fail("sound '" + l.args[0] + "' is " + (want ? "not playing" : "playing"));
        return StepResult::next();
    });

    runner.add_command("expect_sound_volume", "expect_sound_volume NAME VALUE", 2, 2, [](const ScriptLine& l) {
        double v = 0;
        if (!engine::script::parse_float(l.args[1], v)) return StepResult::fail("expected a number, got '" + l.args[1] + "'");
        std::string why;
        Audio_Variables* row = sound_row(l.args[0], &why);
        if (!row) return StepResult::fail(why);
        if (std::fabs(row->source->volume - v) > 1e-3)
            return StepResult::fail(engine::str("volume of sound '", l.args[0], "' is ", row->source->volume,
                                                ", expected ", l.args[1]));
        return StepResult::next();
    });
}

}  // namespace app
