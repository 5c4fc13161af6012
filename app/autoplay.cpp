#include "app/autoplay.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/autoplay_bare.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_system.h"
#include "game/bot/AutoplayBot.h"
#include "game/bot/MenuWalker.h"
#include "engine/platform/prefs.h"
#include "game/common/balance_table.h"
#include "game/common/profile_keys.h"
#include "game/common/table_reader.h"
#include "game/mission/Score_Script.h"
#include "game/mission/mission_tables.h"
#include "game/player/playercontroller.h"
#include "game/zombies/EnmyMovement_Script.h"
#include "game/zombies/Enmy_Stats_Script.h"
#include "game/zombies/Zombie_Spawner.h"

namespace app {

namespace {

using clock_type = std::chrono::steady_clock;

double percentile(std::vector<double>& v, double q) {
    if (v.empty()) return 0.0;
    const auto k = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

struct MissionResult {
    bool ended = false;
    bool won = false;
    bool timeout = false;
    int kills = 0;
    int best_streak = 0;
    int waves = 0;
    double game_s = 0.0;
    double wall_s = 0.0;
};

// The score of the mission scene now loaded; inactive while the run-in hides the gameplay.
Score_Script* find_score(engine::World& world, int scene) {
    for (auto* s : world.find_objects_of_type<Score_Script>(true))
        if (s->game_object()->scene() == scene) return s;
    return nullptr;
}

bool failed_banner(const Score_Script& s) {
    return (s.MissionFailedIMG && s.MissionFailedIMG->active_self()) ||
           (s.MissionFailScreen && s.MissionFailScreen->active_self());
}

// The range as typed, control bytes as \xNN and long ones cut, as the other options show it.
std::string shown(const std::string& v) { return engine::log::escaped(v, 80); }

// What the bot sees and where every zombie still alive stands when a mission does not
// end: tells a bot that never looks at a zombie from a zombie that never comes.
void log_stall(int mission, const game::bot::AutoplayBot& bot, playercontroller* pc, engine::World& world) {
    const game::bot::BotView& v = bot.view();
    engine::log::warning(engine::str("autoplay: mission ", mission, " did not end at ", v.time,
                                     " s; the bot sees ", v.parts.size(), " parts from (", v.eye.x, ", ",
                                     v.eye.y, ", ", v.eye.z, ") yaw ", v.yaw, " pitch ", v.pitch, " health ",
                                     v.health, " magazine ", v.magazine, " playing ", v.playing, "; ",
                                     bot.brain().describe()));
    if (!pc) return;
    for (auto* z : world.find_objects_of_type<Enmy_Stats_Script>(false)) {
        if (z->DEAD) continue;
        const engine::Vec3 zp = z->transform()->position();
        float yaw = 0.0f, pitch = 0.0f;
        game::bot::BotBrain::direction_angles(v.eye, zp, yaw, pitch);
        const engine::Vec3 d = zp - pc->transform()->position();
        bool seen = false;
        for (const auto& part : v.parts) seen = seen || part.body == z->game_object()->instance_id();
        std::string walk;
        if (auto* mv = z->get_component<EnmyMovement_Script>()) {
            walk = engine::str(" search ", mv->PlayerinSearchRadius, " attack ", mv->PlayerinAttackRadius,
                               " attacking ", mv->IsAttacking);
            if (engine::NavMeshAgent* a = mv->NavAgent.get())
                walk += engine::str(" on_mesh ", a->is_on_nav_mesh(), " path ", a->has_path(), " speed ",
                                    a->speed, " remaining ", a->remaining_distance());
        }
        engine::log::warning(engine::str("autoplay:   zombie ", z->game_object()->name(), " at (", zp.x, ", ",
                                         zp.y, ", ", zp.z, ") ", std::sqrt(d.x * d.x + d.z * d.z), " m, yaw ",
                                         yaw, " pitch ", pitch, seen ? " seen" : " unseen", walk));
    }
}

}  // namespace

bool parse_mission_range(const std::string& text, int& first, int& last, std::string& err) {
    const std::string t = text.empty() ? "5-9" : text;
    char* end = nullptr;
    const long a = std::strtol(t.c_str(), &end, 10);
    long b = a;
    if (end == t.c_str()) {
        err = "--missions expects A-B or A, got '" + shown(t) + "'";
        return false;
    }
    if (*end == '-') {
        const char* s = end + 1;
        b = std::strtol(s, &end, 10);
        if (end == s) {
            err = "--missions expects A-B or A, got '" + shown(t) + "'";
            return false;
        }
    }
    if (*end != '\0' || a < 0 || b > game::kMissionCount - 1 || a > b) {
        err = "--missions expects missions 0 to 9 with A <= B, got '" + shown(t) + "'";
        return false;
    }
    first = static_cast<int>(a);
    last = static_cast<int>(b);
    return true;
}

int run_autoplay(const AppOptions& opt, engine::World& world) { return run_autoplay(opt, world, AutoplaySettings{}); }

int run_autoplay(const AppOptions& opt, engine::World& world, const AutoplaySettings& settings) {
    std::FILE* out = settings.out ? settings.out : stdout;
    int first = 0, last = 0;
    std::string err;
    if (!parse_mission_range(opt.missions, first, last, err)) {
        std::fprintf(stderr, "overrun: %s\n", err.c_str());
        return 2;
    }
    game::MissionTables tables;
    try {
        tables = game::load_mission_tables();
        (void)game::balance_table();
    } catch (const game::DataError& e) {
        std::fprintf(stderr, "overrun: %s\n", e.what());
        return 1;
    }
    // A run of several missions is played as a player plays it: from the splash and the
    // privacy screen on a new profile, each mission started from the menus after shopping in
    // the gun screen (game/bot/MenuWalker.h), a lost one replayed through the end screen's
    // Restart. A single mission is loaded directly, on a profile set up as the menus' first
    // run sets it up.
    const bool campaign = last > first;
    const bool via_menus = campaign;
    const bool fresh = !engine::Prefs::has_key(game::profile::kMissionId);
    const char* first_scene = nullptr;
    if (via_menus && first == 0 && fresh) {
        first_scene = "Splash";
    } else {
        game::profile::menu_first_run_setup();
        if (via_menus) {
            game::profile::set_int(game::profile::kMissionId, first);
            first_scene = "UI_Screen";
        }
    }
    if (opt.difficulty >= 0) game::profile::set_int(game::profile::kDifficulty, opt.difficulty);

    game::bot::BotTuning tuning;
    tuning.skip_run_ins = settings.skip_run_ins;
    tuning.idle = opt.idle;
    game::bot::AutoplayBot bot(tuning);
    game::bot::MenuWalker walker;
    // A lost mission is played again from its fail screen, as a player would; a single
    // mission is one try, and so is every idle one (standing still only has to show that it
    // loses).
    const int max_tries = opt.idle || !campaign ? 1 : std::max(settings.max_tries, 1);
    const double time_limit = opt.idle ? std::min(settings.mission_time_limit, 300.0) : settings.mission_time_limit;

    const double dt = 1.0 / std::max(opt.fps, 1);
    std::vector<double> frame_us;
    if (opt.bench) frame_us.reserve(1 << 18);
    int zombies_max = 0;
    std::unique_ptr<BareSnapshot> bare;
    double total_game_s = 0.0, total_wall_s = 0.0;
    int total_won = 0, total_lost = 0, total_deaths = 0, total_kills = 0;
    long total_heads = 0;
    double snapshot_s = 0.0;  // of the loop, spent copying the world for the bare run
    double step_s = 0.0, bot_s = 0.0;  // --bench: in missions, the world's steps and the bot's ticks
    int spent_cash = 0;  // by the bot in the menus
    double menus_wall_s = 0.0;

    auto step = [&] {
        const auto t0 = clock_type::now();
        world.step(dt);
        const auto t1 = clock_type::now();
        if (opt.bench) frame_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        bot.tick(world);
        if (opt.bench) {
            step_s += std::chrono::duration<double>(t1 - t0).count();
            bot_s += std::chrono::duration<double>(clock_type::now() - t1).count();
        }
    };
    auto mission_scene = [&](int mission) {
        return world.scenes().active_scene().build_index ==
                   tables.catalogue[static_cast<std::size_t>(mission)].ConnectedSceneBuildID &&
               game::profile::get_int(game::profile::kMissionId, -1) == mission;
    };
    // The menus until mission `mission` is in play; false when they never start it.
    auto walk_menus = [&](int mission) {
        const auto wall_start = clock_type::now();
        const int cash_before = game::profile::get_int(game::profile::kPlayerCash, 0);
        bool reached = false;
        for (long frame = 0; frame < 120L * 60 && !world.quit_requested(); ++frame) {
            world.step(dt);
            if (mission_scene(mission)) {
                reached = true;
                break;
            }
            walker.tick(world);
        }
        spent_cash += std::max(cash_before - game::profile::get_int(game::profile::kPlayerCash, 0), 0);
        if (opt.stats)
            for (const std::string& line : walker.take_log()) std::fprintf(out, "menus: %s\n", line.c_str());
        menus_wall_s += std::chrono::duration<double>(clock_type::now() - wall_start).count();
        return reached;
    };

    bool loaded = false;  // the scene of the next try is already loading (Restart)
    if (first_scene && !world.scenes().load_scene(first_scene)) {
        std::fprintf(stderr, "overrun: no scene named %s\n", first_scene);
        return 1;
    }
    walker.new_visit(first - 1);
    int m = first, tries = 0;
    while (m <= last) {
        const int build_index = tables.catalogue[static_cast<std::size_t>(m)].ConnectedSceneBuildID;
        if (!loaded) {
            if (via_menus) {
                if (!walk_menus(m)) {
                    std::fprintf(out, "mission %d: failed (the menus did not start it)\n", m);
                    std::fflush(out);
                    std::fprintf(stderr, "overrun: autoplay: the menus did not start mission %d\n", m);
                    bot.release_controls();
                    return 3;
                }
            } else {
                game::profile::set_int(game::profile::kMissionId, m);
                if (!world.scenes().load_scene(build_index)) {
                    std::fprintf(stderr, "overrun: mission %d: no scene with build index %d\n", m, build_index);
                    return 1;
                }
                step();  // the load applies at the end of this frame
            }
        }
        // What the end screen's buttons are for: on to the menus (or straight on when there
        // are no menus to pass), or this mission again.
        using EndChoice = game::bot::AutoplayBot::EndChoice;
        bot.on_complete = m < last ? (via_menus ? EndChoice::Home : EndChoice::Next) : EndChoice::None;
        bot.on_failed = tries + 1 < max_tries ? EndChoice::Restart
                        : via_menus && m < last ? EndChoice::Home
                                                : EndChoice::None;
        loaded = false;
        ++tries;
        const int scene = world.scenes().active_scene().handle;
        const double start = world.clock().time();
        const double play_start = world.clock().unscaled_time();
        const auto wall_start = clock_type::now();
        const long heads_start = Enmy_Stats_Script::head_shot_kills();
        bool wall_limit = false;

        MissionResult r;
        engine::Ref<Score_Script> score;
        engine::Ref<playercontroller> player;
        float last_hp = -1.0f, min_hp = 1e9f;
        double first_zombie_at = -1.0, first_blow_at = -1.0;
        long frame = 0;
        double ended_at = 0.0;
        while (!world.quit_requested()) {
            step();
            ++frame;
            const double now = world.clock().time();
            if (!score && frame % 30 == 1) score = find_score(world, scene);
            if (!player && frame % 30 == 1)
                for (auto* pc : world.find_objects_of_type<playercontroller>(false))
                    if (pc->game_object()->scene() == scene) player = pc;
            if (auto* nav = world.find_system<engine::NavSystem>()) {
                const int n = nav->agent_count();
                if (n > 0 && first_zombie_at < 0 && score && score->game_object()->active_in_hierarchy())
                    first_zombie_at = now;
                if (n > zombies_max) {
                    zombies_max = n;
                    if (opt.bench) {
                        const auto c0 = clock_type::now();
                        bare = BareSnapshot::capture(world);
                        snapshot_s += std::chrono::duration<double>(clock_type::now() - c0).count();
                    }
                }
            }
            if (playercontroller* pc = player.get()) {
                if (last_hp >= 0.0f && pc->hitpoints < last_hp - 0.01f && first_blow_at < 0 && first_zombie_at >= 0)
                    first_blow_at = now;
                last_hp = pc->hitpoints;
                if (first_zombie_at >= 0) min_hp = std::min(min_hp, pc->hitpoints);
            }
            if (Score_Script* s = score.get()) {
                r.best_streak = std::max(r.best_streak, s->killStreakCheck);
                r.kills = std::max(s->Score, 0);
                r.waves = s->levelno;
                if (!r.ended && s->GameEnd) {
                    r.ended = true;
                    r.won = !failed_banner(*s);
                    ended_at = now;
                    r.game_s = now - start;
                }
            }
            if (r.ended) {
                const bool replay = !r.won && tries < max_tries;
                const bool next = r.won && m < last;
                // Out of tries in a campaign: home to the menus, and on to the next mission.
                const bool onward = !r.won && !replay && via_menus && m < last;
                // The run's last mission, or a lost one not played again, stops at its end
                // screen: the reward is paid by then, so the profile is the one the player keeps.
                if (!replay && !next && !onward) {
                    Score_Script* s = score.get();
                    const bool screen = s && ((s->MissionSuccessScreen && s->MissionSuccessScreen->active_self()) ||
                                              (s->MissionFailScreen && s->MissionFailScreen->active_self()));
                    if (!s || screen || now - ended_at > 10.0) break;
                    continue;
                }
                // The bot presses Home, Next or Restart once the end screen lets it.
                if (world.scenes().active_scene().handle != scene) {
                    if (via_menus && !replay) {
                        // A player would try again for ever; the run moves the profile on to
                        // the next mission so that every mission is measured.
                        if (onward) game::profile::set_int(game::profile::kMissionId, m + 1);
                        walker.new_visit(m);
                        loaded = false;
                        break;
                    }
                    const int want = next ? m + 1 : m;
                    loaded = game::profile::get_int(game::profile::kMissionId, -1) == want &&
                             world.scenes().active_scene().build_index ==
                                 tables.catalogue[static_cast<std::size_t>(want)].ConnectedSceneBuildID;
                    break;
                }
                if (now - ended_at > 30.0) break;  // nothing to press: start it ourselves
            } else if (world.clock().unscaled_time() - play_start > time_limit) {
                r.timeout = true;
                r.game_s = now - start;
                log_stall(m, bot, player.get(), world);
                // The time limit is the run's, not the game's: no end screen leads on, so the
                // run itself returns to the menus for the next mission (or this one again).
                if (via_menus && (tries < max_tries || m < last)) {
                    if (tries >= max_tries) game::profile::set_int(game::profile::kMissionId, m + 1);
                    world.scenes().load_scene("UI_Screen");
                    walker.new_visit(m);
                }
                break;
            }
            if ((frame & 63) == 0 &&
                std::chrono::duration<double>(clock_type::now() - wall_start).count() > settings.mission_wall_limit) {
                wall_limit = true;
                log_stall(m, bot, player.get(), world);
                break;
            }
        }
        r.wall_s = std::chrono::duration<double>(clock_type::now() - wall_start).count();
        total_game_s += world.clock().time() - start;
        total_wall_s += r.wall_s;
        const long heads = Enmy_Stats_Script::head_shot_kills() - heads_start;
        const int cash = game::profile::get_int(game::profile::kPlayerCash, 0);
        const int gold = game::profile::get_int(game::profile::kPlayerGold, 0);
        const int gun = game::profile::get_int(game::profile::kEquippedWeaponID, 0);
        // Seconds from the first zombie in play to the first blow on the player (-1: none).
        const double first_blow = first_blow_at >= 0 ? first_blow_at - first_zombie_at : -1.0;
        // With --stats the line also tells the try, head shots, the first blow, the lowest
        // health and what the player carries on with (the balance report reads them).
        char extra[256] = "";
        if (opt.stats)
            std::snprintf(extra, sizeof extra,
                          " try=%d heads=%ld first_blow_s=%.1f min_health=%.0f cash=%d gold=%d gun=%d", tries, heads,
                          first_blow, min_hp > 1e8f ? -1.0f : std::max(min_hp, 0.0f), cash, gold, gun);
        if (wall_limit) {
            std::fprintf(out,
                         "mission %d: failed (wall-clock limit of %.0f s reached, the mission did not end) kills=%d "
                         "best_streak=%d waves=%d game_s=%.1f%s wall_s=%.2f\n",
                         m, settings.mission_wall_limit, r.kills, r.best_streak, r.waves, world.clock().time() - start,
                         extra, r.wall_s);
            std::fflush(out);
            std::fprintf(stderr, "overrun: autoplay: mission %d did not end within %.0f s of wall-clock time\n", m,
                         settings.mission_wall_limit);
            bot.release_controls();
            return 3;
        }
        if (r.timeout)
            std::fprintf(out, "mission %d: lost (timeout) kills=%d best_streak=%d waves=%d game_s=%.1f%s wall_s=%.2f\n",
                         m, r.kills, r.best_streak, r.waves, r.game_s, extra, r.wall_s);
        else if (!r.ended)
            std::fprintf(out, "mission %d: lost (quit) kills=%d best_streak=%d waves=%d game_s=%.1f%s wall_s=%.2f\n", m,
                         r.kills, r.best_streak, r.waves, world.clock().time() - start, extra, r.wall_s);
        else
            std::fprintf(out, "mission %d: %s kills=%d best_streak=%d waves=%d game_s=%.1f%s wall_s=%.2f\n", m,
                         r.won ? "won" : "lost", r.kills, r.best_streak, r.waves, r.game_s, extra, r.wall_s);
        std::fflush(out);
        total_kills += r.kills;
        total_heads += heads;
        if (r.won) {
            ++total_won;
        } else {
            ++total_lost;
            if (r.ended) ++total_deaths;
        }
        if (world.quit_requested()) break;
        if (r.won || tries >= max_tries) {
            // Won, or out of tries: the campaign goes on with the next mission.
            if (!r.won) loaded = false;
            ++m;
            tries = 0;
        }
    }
    bot.release_controls();
    if (campaign || opt.stats) {
        // spent_cash: what the bot paid in the menus; menus_wall_s: wall time it took there.
        std::fprintf(out,
                     "total: won=%d lost=%d deaths=%d kills=%d heads=%ld cash=%d gold=%d spent_cash=%d game_s=%.1f "
                     "menus_wall_s=%.2f wall_s=%.2f\n",
                     total_won, total_lost, total_deaths, total_kills, total_heads,
                     game::profile::get_int(game::profile::kPlayerCash, 0),
                     game::profile::get_int(game::profile::kPlayerGold, 0), spent_cash, total_game_s, menus_wall_s,
                     total_wall_s);
        std::fflush(out);
    }

    if (opt.bench) {
        const long frames = static_cast<long>(frame_us.size());
        // Game seconds per wall second of the loop (frames and the bot), without the
        // benchmark's own snapshots.
        const double loop_s = total_wall_s - snapshot_s;
        const double p50 = percentile(frame_us, 0.5);
        const double p99 = percentile(frame_us, 0.99);
        double bare_p50 = 0.0;
        int bodies = 0, agents = 0;
        if (bare) {
            bare_p50 = bare->run_p50_us(frames, dt);
            bodies = bare->bodies();
            agents = bare->agents();
        }
        std::fprintf(out,
                     "{\"frames\": %ld, \"zombies_max\": %d, \"frame_us_p50\": %.1f, \"frame_us_p99\": %.1f, "
                     "\"bare_us_p50\": %.1f, \"bare_bodies\": %d, \"bare_agents\": %d, \"game_s\": %.1f, "
                     "\"wall_s\": %.2f, \"speedup\": %.1f, \"realtime_factor\": %.1f, \"step_s\": %.2f, "
                     "\"bot_s\": %.2f}\n",
                     frames, zombies_max, p50, p99, bare_p50, bodies, agents, total_game_s, total_wall_s,
                     total_wall_s > 0 ? total_game_s / total_wall_s : 0.0, loop_s > 0 ? total_game_s / loop_s : 0.0,
                     step_s, bot_s);
        std::fflush(out);
    }
    return 0;
}

}  // namespace app
