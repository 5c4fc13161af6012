#include "app/autoplay.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/autoplay_bare.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/nav/nav_system.h"
#include "game/bot/AutoplayBot.h"
#include "game/common/profile_keys.h"
#include "game/common/table_reader.h"
#include "game/mission/Score_Script.h"
#include "game/mission/mission_tables.h"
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
std::string shown(const std::string& v) {
    constexpr std::size_t kLimit = 80;
    std::string out;
    for (std::size_t i = 0; i < v.size() && i < kLimit; ++i) {
        const unsigned char c = static_cast<unsigned char>(v[i]);
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (v.size() > kLimit) out += "...";
    return out;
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
    } catch (const game::DataError& e) {
        std::fprintf(stderr, "overrun: %s\n", e.what());
        return 1;
    }
    // The bot arrives as a player does, through the menus' first-run set-up.
    game::profile::menu_first_run_setup();

    game::bot::BotTuning tuning;
    tuning.skip_run_ins = settings.skip_run_ins;
    game::bot::AutoplayBot bot(tuning);
    bot.on_complete = game::bot::AutoplayBot::EndChoice::Next;
    bot.on_failed = game::bot::AutoplayBot::EndChoice::None;

    const double dt = 1.0 / std::max(opt.fps, 1);
    std::vector<double> frame_us;
    if (opt.bench) frame_us.reserve(1 << 18);
    int zombies_max = 0;
    std::unique_ptr<BareSnapshot> bare;
    double total_game_s = 0.0, total_wall_s = 0.0;
    double snapshot_s = 0.0;  // of the loop, spent copying the world for the bare run

    auto step = [&] {
        const auto t0 = clock_type::now();
        world.step(dt);
        const auto t1 = clock_type::now();
        if (opt.bench) frame_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        bot.tick(world);
    };

    bool loaded_by_next = false;
    for (int m = first; m <= last; ++m) {
        const int build_index = tables.catalogue[static_cast<std::size_t>(m)].ConnectedSceneBuildID;
        if (!loaded_by_next) {
            game::profile::set_int(game::profile::kMissionId, m);
            if (!world.scenes().load_scene(build_index)) {
                std::fprintf(stderr, "overrun: mission %d: no scene with build index %d\n", m, build_index);
                return 1;
            }
            step();  // the load applies at the end of this frame
        }
        loaded_by_next = false;
        const int scene = world.scenes().active_scene().handle;
        const double start = world.clock().time();
        const double play_start = world.clock().unscaled_time();
        const auto wall_start = clock_type::now();
        bool wall_limit = false;

        MissionResult r;
        engine::Ref<Score_Script> score;
        long frame = 0;
        double ended_at = 0.0;
        while (!world.quit_requested()) {
            step();
            ++frame;
            const double now = world.clock().time();
            if (!score && frame % 30 == 1) score = find_score(world, scene);
            if (auto* nav = world.find_system<engine::NavSystem>()) {
                const int n = nav->agent_count();
                if (n > zombies_max) {
                    zombies_max = n;
                    if (opt.bench) {
                        const auto c0 = clock_type::now();
                        bare = BareSnapshot::capture(world);
                        snapshot_s += std::chrono::duration<double>(clock_type::now() - c0).count();
                    }
                }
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
                // The run's last mission, or a lost one, stops at its end screen: the reward is
                // paid by then, so the profile is the one the player would keep.
                if (!r.won || m == last) {
                    Score_Script* s = score.get();
                    const bool screen = s && ((s->MissionSuccessScreen && s->MissionSuccessScreen->active_self()) ||
                                              (s->MissionFailScreen && s->MissionFailScreen->active_self()));
                    if (!s || screen || now - ended_at > 10.0) break;
                    continue;
                }
                // Won with more to play: the bot presses Next once the end screen lets it.
                if (world.scenes().active_scene().handle != scene) {
                    loaded_by_next = game::profile::get_int(game::profile::kMissionId, -1) == m + 1 &&
                                     world.scenes().active_scene().build_index ==
                                         tables.catalogue[static_cast<std::size_t>(m + 1)].ConnectedSceneBuildID;
                    break;
                }
                if (now - ended_at > 30.0) break;  // no Next to press: start the next one ourselves
            } else if (world.clock().unscaled_time() - play_start > settings.mission_time_limit) {
                r.timeout = true;
                r.game_s = now - start;
                break;
            }
            if ((frame & 63) == 0 &&
                std::chrono::duration<double>(clock_type::now() - wall_start).count() > settings.mission_wall_limit) {
                wall_limit = true;
                break;
            }
        }
        r.wall_s = std::chrono::duration<double>(clock_type::now() - wall_start).count();
        total_game_s += world.clock().time() - start;
        total_wall_s += r.wall_s;
        if (wall_limit) {
            std::fprintf(out,
                         "mission %d: failed (wall-clock limit of %.0f s reached, the mission did not end) kills=%d "
                         "best_streak=%d waves=%d game_s=%.1f wall_s=%.2f\n",
                         m, settings.mission_wall_limit, r.kills, r.best_streak, r.waves, world.clock().time() - start,
                         r.wall_s);
            std::fflush(out);
            std::fprintf(stderr, "overrun: autoplay: mission %d did not end within %.0f s of wall-clock time\n", m,
                         settings.mission_wall_limit);
            bot.release_controls();
            return 3;
        }
        if (r.timeout)
            std::fprintf(out, "mission %d: lost (timeout) kills=%d best_streak=%d waves=%d game_s=%.1f wall_s=%.2f\n", m,
                         r.kills, r.best_streak, r.waves, r.game_s, r.wall_s);
        else if (!r.ended)
            std::fprintf(out, "mission %d: lost (quit) kills=%d best_streak=%d waves=%d game_s=%.1f wall_s=%.2f\n", m,
                         r.kills, r.best_streak, r.waves, world.clock().time() - start, r.wall_s);
        else
            std::fprintf(out, "mission %d: %s kills=%d best_streak=%d waves=%d game_s=%.1f wall_s=%.2f\n", m,
                         r.won ? "won" : "lost", r.kills, r.best_streak, r.waves, r.game_s, r.wall_s);
        std::fflush(out);
        if (world.quit_requested()) break;
    }
    bot.release_controls();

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
                     "\"wall_s\": %.2f, \"speedup\": %.1f, \"realtime_factor\": %.1f}\n",
                     frames, zombies_max, p50, p99, bare_p50, bodies, agents, total_game_s, total_wall_s,
                     total_wall_s > 0 ? total_game_s / total_wall_s : 0.0, loop_s > 0 ? total_game_s / loop_s : 0.0);
        std::fflush(out);
    }
    return 0;
}

}  // namespace app
