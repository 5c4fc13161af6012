// The stall rule on the real scenes: missions that once never ended now end, every zombie
// the rule moves is judged by a referee, and where the rule moves nothing it changes nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "autoplay_run.h"
#include "engine/nav/nav_system.h"
#include "game/player/playerrotate.h"
#include "game/zombies/EnmyMovement_Script.h"

using autoplay_test::autoplay;
using autoplay_test::AutoplayRun;
using autoplay_test::without_wall;

namespace {

// The referee of the stall rule: every zombie it moves is judged against the world at that
// moment, with the player's own turn arc and the navigation mesh's paths.
struct Referee {
    int moves = 0;
    std::vector<std::string> faults;

    static void judge(const EnmyMovement_Script::StallMove& m, void* user) {
        Referee& r = *static_cast<Referee*>(user);
        ++r.moves;
        engine::World& world = engine::World::current();
        playerrotate* look = nullptr;
        for (auto* l : world.find_objects_of_type<playerrotate>(false)) look = l;
        auto* nav = world.find_system<engine::NavSystem>();
        if (!look || !nav) {
            r.faults.push_back("a move with no player or no mesh");
            return;
        }
        const engine::Vec3 p = look->transform()->position();
        const engine::Transform* lt = look->transform();
        const engine::Quat base =
            lt->parent() ? lt->parent()->rotation() * look->originalRotation : look->originalRotation;
        const engine::Vec3 f = base * engine::math::forward();
        auto in_arc = [&](engine::Vec3 q) {
            float rel = (std::atan2(q.x - p.x, q.z - p.z) - std::atan2(f.x, f.z)) * 57.2957795f;
            while (rel > 180.0f) rel -= 360.0f;
            while (rel < -180.0f) rel += 360.0f;
            return rel >= look->minimumX && rel <= look->maximumX;
        };
        std::vector<engine::Vec3> path;
        auto reachable = [&](engine::Vec3 q) { return nav->calculate_path(q, p, path); };
        auto flat = [&](engine::Vec3 q) { return std::hypot(q.x - p.x, q.z - p.z); };
        const std::string where = engine::str(" (from ", m.from.x, ", ", m.from.z, " to ", m.to.x, ", ",
                                              m.to.z, "; player at ", p.x, ", ", p.z, ")");
        if (in_arc(m.from) && reachable(m.from))
            r.faults.push_back("moved a zombie the player can face and reach" + where);
        if (flat(m.to) < 1.0f) r.faults.push_back("put a zombie into the player" + where);
        if (!in_arc(m.to)) r.faults.push_back("put a zombie outside the turn arc" + where);
        if (!reachable(m.to)) r.faults.push_back("put a zombie where no path joins the player" + where);
    }
};

struct RefereeOn {
    Referee referee;
    RefereeOn() { EnmyMovement_Script::set_stall_observer(&Referee::judge, &referee); }
    ~RefereeOn() { EnmyMovement_Script::set_stall_observer(nullptr, nullptr); }
};

// "mission 5: won", "mission 6: lost", ... in the order played.
std::vector<std::string> outcomes(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while ((at = text.find("mission ", at)) != std::string::npos) {
        const std::size_t colon = text.find(':', at);
        const std::size_t end = text.find(' ', colon + 2);
        out.push_back(text.substr(at, end - at));
        at = end;
    }
    return out;
}

}  // namespace

// Seeds whose campaign never ended a mission: the wave's last zombie stood in reach beside
// or behind the player beyond the mission's turn arc; the bot walked out behind the avenue's
// south row through an alley (and off the ground's edge) chasing turn limits it had learnt
// from small corrections; the stall rule put a zombie into a prison cell, the mesh spot
// nearest the front; a zombie wedged in an alley no path left. Every mission ends, and the
// referee finds nothing wrong with any move the stall rule made.
TEST(Autoplay, SeedsThatStalledEndEveryMission) {
    struct Case {
        const char* missions;
        std::uint64_t seed;
    };
    RefereeOn on;
    for (const Case& c :
         {Case{"0", 9}, Case{"0", 42}, Case{"0-2", 77}, Case{"0-3", 56}, Case{"0-7", 48}, Case{"0-5", 75},
          Case{"0-1", 155}, Case{"0-5", 225}, Case{"0", 324}, Case{"0-5", 391}, Case{"0-5", 475}}) {
        const AutoplayRun r = autoplay(c.missions, c.seed);
        EXPECT_EQ(r.rc, 0) << c.missions << " seed " << c.seed << ": " << r.text;
        EXPECT_EQ(r.text.find("timeout"), std::string::npos)
            << c.missions << " seed " << c.seed << ": " << r.text;
    }
    for (const std::string& f : on.referee.faults) ADD_FAILURE() << f;
    std::cout << "stall rule moves judged: " << on.referee.moves << std::endl;
}

// The stall rule off and on, mission by mission: where it moves nothing the mission plays
// frame for frame the same; where it moves a zombie the referee finds the move sound, the
// mission still ends, and the rule does not make the missions it touches harder. A mission
// can be lost now, so one moved zombie may flip a close win either way: the rule is judged
// on the sum of its missions, not on each one.
TEST(Autoplay, TheStallRuleChangesNothingWhereItDoesNotAct) {
    int acted = 0;
    int won_off = 0;
    int won_on = 0;
    for (std::uint64_t seed : {1, 2}) {
        for (int m = 0; m <= 9; ++m) {
            const std::string mission = std::to_string(m);
            EnmyMovement_Script::stall_rule_enabled = false;
            const AutoplayRun off = autoplay(mission, seed);
            EnmyMovement_Script::stall_rule_enabled = true;
            RefereeOn on;
            const AutoplayRun with = autoplay(mission, seed);
            SCOPED_TRACE("mission " + mission + " seed " + std::to_string(seed) + "\noff: " + off.text +
                         "on:  " + with.text);
            for (const std::string& f : on.referee.faults) ADD_FAILURE() << f;
            if (on.referee.moves == 0) {
                EXPECT_EQ(without_wall(with.text), without_wall(off.text));
                continue;
            }
            ++acted;
            EXPECT_EQ(with.text.find("timeout"), std::string::npos);
            if (outcomes(off.text).back().ends_with("won")) ++won_off;
            if (outcomes(with.text).back().ends_with("won")) ++won_on;
        }
    }
    // A zombie it put in front can be shot: over the missions it touched, the rule loses at
    // most one that was won without it.
    EXPECT_GE(won_on, won_off - 1) << "won without the rule " << won_off << ", with it " << won_on;
    std::cout << "missions where the stall rule acted: " << acted << " of 20, won without " << won_off
              << ", with " << won_on << std::endl;
}
