/*
 * Records a mission as its starting state plus the inputs of each frame, and plays such a record
 * again to see whether it ends the same. The recorder queues what is fed between frames, stamps it
 * with the number of the frame about to run, and writes a file when the mission ends or its scene
 * is left. The player restores the starting state and applies each frame's events before stepping
 * the world. Both follow the mission through a MissionWatch, whose result line, together with the
 * profile, is what a replay is judged by.
 */
#include "app/replay.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

#include "app/windowed.h"
#include "engine/audio/openal_output.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/platform/prefs.h"
#include "engine/platform/system.h"
#include "engine/render/render_system.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "engine/window/window.h"
#include "game/common/profile_keys.h"
#include "game/mission/Score_Script.h"

namespace app {

// [SECTION] MissionWatch

Score_Script* MissionWatch::score() const { return score_.get(); }

// Called once between frames. A newly active scene resets the watch and is searched for a
// Score_Script; when one is found the mission starts and sampling begins with the next call. After
// that the mission runs through two one-way stages: ended, when the game sets its flag, then
// settled, when the numbers stop changing.
void MissionWatch::observe(engine::World& world) {
    started_now_ = false;
    const engine::Scene& active = world.scenes().active_scene();
    if (active.handle != scene_ && active.handle != seen_) {
        seen_ = active.handle;
        *this = MissionWatch{};
        // The reset above wiped this too. Without setting it again, a scene that holds no mission
        // would be searched on every call.
        seen_ = active.handle;
        for (auto* s : world.find_objects_of_type<Score_Script>(true))
            if (s->game_object()->scene() == active.handle) {
                score_ = s;
                scene_ = active.handle;
                started_now_ = true;
                mission_ = game::profile::get_int(game::profile::kMissionId, 0);
                start_ = world.clock().time();
                break;
            }
        return;
    }
    // True for a scene without a mission: the search left scene_ at its reset value, so nothing is
    // sampled until another scene becomes active.
    if (active.handle != scene_) return;
    Score_Script* s = score_.get();
    // Once the score object is gone or the result has settled, the last sampled values stay as
    // they are for the result line.
    if (!s || settled_) return;
    const double now = world.clock().time();
    // Keeps the highest streak seen, since the game's own counter can fall back during a mission.
    best_streak_ = std::max(best_streak_, s->killStreakCheck);
    kills_ = std::max(s->Score, 0);
    waves_ = s->levelno;
    // Taken once, on the first call that sees the end. Won means that neither failure object is
    // active at that moment; one shown later does not change the verdict.
    if (!ended_ && s->GameEnd) {
        ended_ = true;
        won_ = !((s->MissionFailedIMG && s->MissionFailedIMG->active_self()) ||
                 (s->MissionFailScreen && s->MissionFailScreen->active_self()));
        ended_at_ = now;
        game_s_ = now - start_;
    }
    if (ended_) {
        const bool screen = (s->MissionSuccessScreen && s->MissionSuccessScreen->active_self()) ||
                            (s->MissionFailScreen && s->MissionFailScreen->active_self());
        // Waits for a result screen, or at most 10 s of the world's clock. With the end seen at
        // 95.0 and no screen, the first call past 105.0 settles it, so kills counted just after
        // the end are still included.
        if (screen || now - ended_at_ > 10.0) settled_ = true;
    }
}

// The player compares this text with the recorded one character for character, so changing the
// format makes earlier recordings fail. The time is rounded to a tenth: a mission of 92.46 s
// prints game_s=92.5.
std::string MissionWatch::result_line() const {
    const double t = ended_ ? game_s_ : (score_ ? game_s_ : 0.0);
    char buf[160];
    std::snprintf(buf, sizeof buf, "mission %d: %s kills=%d best_streak=%d waves=%d game_s=%.1f", mission_,
                  ended_ ? (won_ ? "won" : "lost") : "unfinished", kills_, best_streak_, waves_, t);
    return buf;
}

// [SECTION] button paths

namespace {

// Escapes the characters that button paths use as marks: "A/B#1" becomes "A%2FB%231". The percent
// sign is escaped as well, so an object really named "%2F" becomes "%252F" and does not decode to
// a slash.
std::string path_segment(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == '/') out += "%2F";
        else if (c == '#') out += "%23";
        else if (c == '%') out += "%25";
        else out += c;
    }
    return out;
}

// Index among the siblings of the same name (roots: among the roots of the same scene).
int same_name_index(const engine::GameObject& go) {
    // Counts the objects of the same name that come before this one, so the first gets 0. Those
    // waiting to be destroyed are left out, as find_button leaves them out when it counts.
    int n = 0;
    if (engine::Transform* parent = go.transform()->parent()) {
        for (engine::Transform* ch : parent->children()) {
            if (ch->game_object() == &go) return n;
            if (!ch->game_object()->destroy_pending() && ch->game_object()->name() == go.name()) ++n;
        }
        return n;
    }
    for (auto& o : engine::World::current().objects()) {
        if (o.get() == &go) return n;
        if (!o->destroy_pending() && !o->transform()->parent() && o->scene() == go.scene() && o->name() == go.name())
            ++n;
    }
    return n;
}

}  // namespace

// Names a button by its place in the hierarchy, so that another run can find it where a pointer or
// an id would mean nothing. A Play button under the second of two Panels in Canvas gives
// "Canvas/Panel#1/Play"; an index of 0 is not written.
std::string button_path(const engine::GameObject& go) {
    std::vector<const engine::GameObject*> chain;
    for (const engine::GameObject* g = &go; g; g = g->parent_object()) chain.push_back(g);
    // Objects that survive loads are found among the survivors, the rest in the scene.
    std::string path = chain.back()->scene() == engine::SceneManager::kSurvivorScene ? "~" : "";
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin()) path += '/';
        path += path_segment((*it)->name());
        const int k = same_name_index(**it);
        if (k > 0) {
            path += '#';
            path += std::to_string(k);
        }
    }
    return path;
}

// The reverse of button_path: splits the path into names with indexes, picks the root, then goes
// down one level per segment. Gives null if a level has no match or the object found has no
// Button.
engine::Button* find_button(engine::World& world, const std::string& path) {
    std::string p = path;
    const bool survivor = !p.empty() && p[0] == '~';
    if (survivor) p.erase(0, 1);
    std::vector<std::pair<std::string, int>> segs;
    std::size_t i = 0;
    // The end position is let in so that the last segment is handled too. For "A/B" i takes the
    // values 0 and 2, then 4 ends the loop.
    while (i <= p.size()) {
        std::size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        std::string seg = p.substr(i, j - i);
        int k = 0;
        // The index is cut off before the name is decoded; the other way round, an escaped #
        // inside a name would be read as the start of an index.
        if (auto h = seg.find('#'); h != std::string::npos) {
            k = std::atoi(seg.c_str() + h + 1);
            seg.erase(h);
        }
        std::string name;
        for (std::size_t c = 0; c < seg.size(); ++c) {
            // Decodes when two characters follow the percent sign; otherwise it is kept as it
            // stands.
            if (seg[c] == '%' && c + 2 < seg.size()) {
                name += static_cast<char>(std::strtol(seg.substr(c + 1, 2).c_str(), nullptr, 16));
                c += 2;
            } else {
                name += seg[c];
            }
        }
        segs.emplace_back(name, k);
        i = j + 1;
    }
    if (segs.empty()) return nullptr;
    const int scene = survivor ? engine::SceneManager::kSurvivorScene : world.scenes().active_scene().handle;
    engine::GameObject* at = nullptr;
    int n = 0;
    for (auto& o : world.objects())
        if (!o->destroy_pending() && !o->transform()->parent() && o->name() == segs[0].first &&
            (o->scene() == scene || (!survivor && o->scene() != engine::SceneManager::kSurvivorScene)))
            if (n++ == segs[0].second) {
                at = o.get();
                break;
            }
    // A level without a match leaves `at` null, which ends the loop and makes the result null.
    for (std::size_t s = 1; at && s < segs.size(); ++s) {
        engine::GameObject* next = nullptr;
        int m = 0;
        for (engine::Transform* ch : at->transform()->children()) {
            engine::GameObject* g = ch->game_object();
            if (g->destroy_pending() || g->name() != segs[s].first) continue;
            if (m++ == segs[s].second) {
                next = g;
                break;
            }
        }
        at = next;
    }
    return at ? at->get_component<engine::Button>() : nullptr;
}

// [SECTION] ReplayRecorder

ReplayRecorder::ReplayRecorder(engine::World& world, std::filesystem::path folder, std::uint64_t seed,
                               std::string platform, int keep)
    : world_(world), folder_(std::move(folder)), seed_(seed), platform_(std::move(platform)), keep_(keep) {
    // Both hooks keep a pointer to this recorder, so it must not move while they are set, and the
    // world must outlive it because the destructor unhooks through it.
    world_.system<engine::InputSystem>().set_observer(this);
    world_.system<engine::UiSystem>().on_finger_click = [this](engine::Button& b) { clicked(b); };
}

ReplayRecorder::~ReplayRecorder() {
    // Clears the observer only if it is still this one, so a later observer is not removed by
    // mistake.
    if (auto* in = world_.find_system<engine::InputSystem>(); in && in->observer() == this) in->set_observer(nullptr);
    if (auto* ui = world_.find_system<engine::UiSystem>()) ui->on_finger_click = nullptr;
}

// Queues one Sync event if the count of physics updates made between frames has changed, however
// many there were. Callers run it before they queue their own event, so the replay repeats the
// update ahead of the input that followed it.
void ReplayRecorder::note_physics_sync() {
    auto* physics = world_.find_system<engine::PhysicsSystem>();
    if (!physics || physics->syncs_between_frames() == physics_syncs_) return;
    physics_syncs_ = physics->syncs_between_frames();
    ReplayEvent r;
    r.kind = ReplayEvent::Kind::Sync;
    pending_.push_back(std::move(r));
}

void ReplayRecorder::fed(const engine::InputEvent& e) {
    // Inside a frame the on-screen controls turn touches into buttons: they come again.
    if (world_.in_frame()) return;
    note_physics_sync();
    ReplayEvent r;
    r.kind = ReplayEvent::Kind::Input;
    r.input = e.kind;
    // The index has two meanings. For axes, presses, releases and the release of one virtual input
    // it tells which virtual input was fed; for the rest it is the event's id. ReplayPlayer::step
    // reads it by the same rule.
    r.index = (e.kind == engine::InputEvent::Kind::Axis || e.kind == engine::InputEvent::Kind::Press ||
               e.kind == engine::InputEvent::Kind::Release || e.kind == engine::InputEvent::Kind::InputReleaseAll)
                  ? e.input
                  : e.id;
    r.name = std::string(e.name);
    r.pos = e.pos;
    pending_.push_back(std::move(r));
}

void ReplayRecorder::clicked(engine::Button& b) {
    if (world_.in_frame()) return;
    note_physics_sync();
    ReplayEvent r;
    r.kind = ReplayEvent::Kind::Click;
    // Stored as a path, since the replay has to find its own copy of the button.
    r.name = button_path(*b.game_object());
    pending_.push_back(std::move(r));
}

// Takes the state from which the first recorded frame runs. Each value saved here needs its
// counterpart in ReplayPlayer::start; one restored there in another way, or left out, lets the
// replay drift apart from the recording.
void ReplayRecorder::begin() {
    const engine::Scene& active = world_.scenes().active_scene();
    replay_ = Replay{};
    replay_.build = build_id();
    replay_.seed = seed_;
    replay_.mission = watch_.mission();
    replay_.build_index = active.build_index;
    replay_.scene = active.name;
    replay_.platform = platform_;
    replay_.touches_drive_pointer = world_.system<engine::InputSystem>().touches_drive_pointer;
    replay_.rng = world_.random().state();
    replay_.clock = world_.clock().state();
    replay_.fixed_accumulator = world_.fixed_accumulator();
    replay_.start_profile = engine::Prefs::store().entries();
    // What was fed since the last frame is in the inputs' state already; a query's physics
    // update still has to be done again.
    auto& in = world_.system<engine::InputSystem>();
    replay_.inputs[0] = in.touch_controls().snapshot();
    replay_.inputs[1] = in.screen_buttons().snapshot();
    std::erase_if(pending_, [](const ReplayEvent& e) { return e.kind != ReplayEvent::Kind::Sync; });
    frame_ = 0;
    // Neither -1 can equal a real step or screen size, so the first frame writes both events and
    // the player starts with known values.
    last_step_ = -1.0;
    last_screen_ = engine::Vec2(-1.0f);
    axes_.clear();
    recording_ = true;
}

// Runs just before a frame, with the real_dt that frame will get. The order matters: the watch is
// updated first, a finished recording is saved, and then a new one may begin, so going from one
// mission straight into another does both in a single call.
void ReplayRecorder::step_begin(double real_dt) {
    note_physics_sync();
    const int scene_before = watch_.scene_handle();
    watch_.observe(world_);
    // Saves when the mission has settled or the watched scene has changed, as on leaving or
    // restarting a mission.
    if (recording_ && (watch_.scene_handle() != scene_before || watch_.settled())) save();
    if (!recording_ && watch_.started_now()) begin();
    if (recording_) {
        for (auto& e : pending_) {
            if (e.kind == ReplayEvent::Kind::Input) {
                using K = engine::InputEvent::Kind;
                if (e.input == K::Axis) {
                    // An axis keeps the last value fed: feeding it again changes nothing.
                    auto it = std::find_if(axes_.begin(), axes_.end(),
                                           [&](const AxisValue& a) { return a.input == e.index && a.name == e.name; });
                    // Dropped as a repeat. Held at 0.5 for 100 frames, an axis gives one event.
                    if (it != axes_.end() && it->value == e.pos.x) continue;
                    if (it == axes_.end()) axes_.push_back({e.index, e.name, e.pos.x});
                    else it->value = e.pos.x;
                } else if (e.input == K::InputReleaseAll || e.input == K::ReleaseAll) {
                    // A release may change the axes without an axis event, so the remembered
                    // values no longer hold. The next value is recorded even if it equals the last
                    // one fed.
                    axes_.clear();
                }
            }
            // The stamp is the frame about to run; the player applies the event just before its
            // own step of that number.
            e.frame = frame_;
            replay_.events.push_back(std::move(e));
        }
        // Written on change only: a run with a fixed step holds one such event, and the player
        // keeps using that step until the next.
        if (real_dt != last_step_) {
            ReplayEvent s;
            s.kind = ReplayEvent::Kind::Step;
            s.frame = frame_;
            s.step = real_dt;
            replay_.events.push_back(s);
            last_step_ = real_dt;
        }
        if (auto* ui = world_.find_system<engine::UiSystem>(); ui && ui->screen_size() != last_screen_) {
            ReplayEvent s;
            s.kind = ReplayEvent::Kind::Screen;
            s.frame = frame_;
            s.screen = ui->screen_size();
            replay_.events.push_back(s);
            last_screen_ = ui->screen_size();
        }
        ++frame_;
    }
    // Cleared while not recording as well, so input from menus does not pile up.
    pending_.clear();
}

// For the end of the run: a mission still being recorded is saved as far as it got.
void ReplayRecorder::finish() {
    watch_.observe(world_);
    if (recording_) save();
}

void ReplayRecorder::save() {
    // Cleared first, so a later finish does not save the same mission again, even if writing fails
    // below.
    recording_ = false;
    // With no frame recorded there is nothing to play, and no file is written.
    if (frame_ == 0) return;
    replay_.frames = frame_;
    replay_.result = watch_.result_line();
    replay_.end_profile = engine::Prefs::store().entries();

    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const long ms = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    char name[96];
    std::filesystem::path file;
    // Tries the plain name first, then adds -1, -2 and so on after the milliseconds while the name
    // is taken. Milliseconds are padded to three digits, so 7 becomes 007 and sorts before 010.
    for (int n = 0; n < 100; ++n) {
        char again[12] = "";
        if (n) std::snprintf(again, sizeof again, "-%d", n);
        std::snprintf(name, sizeof name, "%s-%03ld%s-mission%d-seed%llu.replay", stamp, ms, again, replay_.mission,
                      static_cast<unsigned long long>(seed_));
        file = folder_ / name;
        if (!std::filesystem::exists(file, ec)) break;
    }
    std::string err;
    // A failed write costs the recording, not the game: it is logged and the run goes on.
    if (!write_replay(file, replay_, &err)) {
        engine::log::warning("replay: " + err);
        return;
    }
    written_.push_back(file);
    engine::log::info("replay: mission " + std::to_string(replay_.mission) + " recorded in " + file.string());

    // The newest `keep_` stay; names start with the time, so name order is age order.
    std::vector<std::filesystem::path> all;
    for (auto& entry : std::filesystem::directory_iterator(folder_, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".replay") all.push_back(entry.path());
    std::sort(all.begin(), all.end());
    // With 23 files and keep_ at 20, the indexes 0 to 2 are removed. Adding on the left avoids the
    // unsigned wrap that size minus keep_ would give with fewer files than that.
    for (std::size_t i = 0; i + static_cast<std::size_t>(keep_) < all.size(); ++i) std::filesystem::remove(all[i], ec);
}

// [SECTION] ReplayPlayer

ReplayPlayer::~ReplayPlayer() {
    // Takes the scratch store out of global use before it is freed, unless another store has been
    // installed since.
    if (scratch_ && &engine::Prefs::store() == scratch_.get()) engine::Prefs::install(nullptr);
}

// Puts the world in the state saved by ReplayRecorder::begin. Returns false with a reason if the
// scene is not known or holds no mission; the scratch profile stays installed in the second case
// until the player is destroyed.
bool ReplayPlayer::start(engine::World& world, std::string& error) {
    if (!world.scenes().has_scene(replay_.scene)) {
        error = "the replay's scene '" + replay_.scene + "' is not in this game";
        return false;
    }
    // A scratch profile: replaying never pays a reward into the player's own.
    scratch_ = engine::PreferenceStore::in_memory();
    for (auto& e : replay_.start_profile) {
        switch (e.kind) {
            case engine::PrefKind::Int: scratch_->set_int(e.key, e.int_value); break;
            case engine::PrefKind::Float: scratch_->set_float(e.key, e.float_value); break;
            case engine::PrefKind::String: scratch_->set_string(e.key, e.string_value); break;
        }
    }
    // Installed before the scene loads, so whatever the scene reads from the profile while being
    // built is the recorded value.
    engine::Prefs::install(scratch_.get());
    engine::Application::set_platform(replay_.platform);

    // The scene was built at the end of the frame before the first one: with that clock.
    world.clock().set_state(replay_.clock);
    world.scenes().load_scene_now(replay_.scene);
    // Set after loading: the recorded state was taken with the scene already built, so numbers
    // drawn during the load must not advance it.
    world.random().set_state(replay_.rng);
    world.set_fixed_accumulator(replay_.fixed_accumulator);
    auto& in = world.system<engine::InputSystem>();
    in.touches_drive_pointer = replay_.touches_drive_pointer;
    in.touch_controls().restore(replay_.inputs[0]);
    in.screen_buttons().restore(replay_.inputs[1]);
    // This first look finds the mission and takes its start time, as the recorder's did before its
    // first frame.
    watch_.observe(world);
    if (!watch_.in_mission()) {
        error = "the replay's scene '" + replay_.scene + "' holds no mission here";
        return false;
    }
    return true;
}

// Plays one frame: first the events stamped with its number, then the world's step. Returns false
// without stepping once all frames are done or the replay has diverged.
bool ReplayPlayer::step(engine::World& world) {
    if (frame_ >= replay_.frames || !diverged_.empty()) return false;
    auto& in = world.system<engine::InputSystem>();
    using K = engine::InputEvent::Kind;
    // Relies on the events being in frame order, as the recorder appends them. Within a frame they
    // are applied in the order they were fed.
    while (next_ < replay_.events.size() && replay_.events[next_].frame == frame_) {
        const ReplayEvent& e = replay_.events[next_++];
        switch (e.kind) {
            case ReplayEvent::Kind::Step: step_ = e.step; break;
            case ReplayEvent::Kind::Sync: world.system<engine::PhysicsSystem>().sync_transforms(); break;
            case ReplayEvent::Kind::Screen: world.system<engine::UiSystem>().set_screen_size(e.screen); break;
            case ReplayEvent::Kind::Click: {
                engine::Button* b = find_button(world, e.name);
                // An empty answer means the button took the press; any other text is the reason it
                // did not.
                const std::string why = b ? world.system<engine::UiSystem>().finger_click(*b) : "it is not there";
                if (!why.empty()) {
                    // Stops before the world steps, since the later inputs would no longer meet
                    // the state they were recorded in. The text also makes every later call return
                    // false, and finish reports it first.
                    diverged_ = "frame " + std::to_string(frame_) + ": the button '" + e.name +
                                "' did not take the recorded press (" + why + ")";
                    return false;
                }
                break;
            }
            case ReplayEvent::Kind::Input: {
                // Matters for axes, presses, releases and the release of one input; for the other
                // kinds the index is an id and this reference goes unused.
                engine::VirtualInput& vi = e.index == 1 ? in.screen_buttons() : in.touch_controls();
                switch (e.input) {
                    case K::Axis: vi.set_axis(e.name, e.pos.x); break;
                    case K::Press: vi.press(e.name); break;
                    case K::Release: vi.release(e.name); break;
                    case K::InputReleaseAll: vi.release_all(); break;
                    case K::TouchBegin: in.touch_begin(e.index, e.pos); break;
                    case K::TouchMove: in.touch_move(e.index, e.pos); break;
                    case K::TouchEnd: in.touch_end(e.index); break;
                    case K::TouchCancel: in.touch_cancel(e.index); break;
                    case K::PointerMove: in.pointer_move(e.pos); break;
                    case K::PointerPress: in.pointer_press(e.index, e.pos); break;
                    case K::PointerRelease: in.pointer_release(e.index, e.pos); break;
                    case K::Scroll: in.add_scroll(e.pos); break;
                    case K::KeyPress: in.key_press(e.name); break;
                    case K::KeyRelease: in.key_release(e.name); break;
                    case K::ReleaseAll: in.release_all(); break;
                }
                break;
            }
        }
    }
    world.step(step_);
    ++frame_;
    watch_.observe(world);
    return true;
}

// Gathers each difference before reporting: a refused button, missing frames, another result line,
// other profile entries. Returns 0 if there is none and 1 otherwise. The wall time is printed but
// not compared.
int ReplayPlayer::finish(engine::World& world, std::FILE* out, double wall_s) {
    watch_.observe(world);
    const std::string line = watch_.result_line();
    std::fprintf(out, "%s wall_s=%.2f\n", line.c_str(), wall_s);
    std::vector<std::string> why;
    if (!diverged_.empty()) why.push_back(diverged_);
    // Also true when the window was closed early, so a replay that was cut short counts as a
    // failure.
    if (frame_ < replay_.frames)
        why.push_back("stopped after " + std::to_string(frame_) + " of " + std::to_string(replay_.frames) + " frames");
    if (line != replay_.result) why.push_back("recorded '" + replay_.result + "', replayed '" + line + "'");
    for (auto& d : profile_differences(replay_.end_profile, engine::Prefs::store().entries()))
        why.push_back("profile " + d);
    if (why.empty()) {
        std::fprintf(out, "replay: the same result and profile as recorded (%ld frames)\n", replay_.frames);
        std::fflush(out);
        return 0;
    }
    // Flushed before writing to stderr, so the result line comes ahead of the differences when
    // both go to one terminal.
    std::fflush(out);
    std::fprintf(stderr, "overrun: replay went otherwise than recorded:\n");
    // At most 20 are printed, as a profile that went another way can differ in many entries.
    for (std::size_t i = 0; i < why.size() && i < 20; ++i) std::fprintf(stderr, "  %s\n", why[i].c_str());
    return 1;
}

// [SECTION] run_replay

namespace {

int play_windowed(const AppOptions& opt, engine::World& world, ReplayPlayer& player) {
    using clock = std::chrono::steady_clock;
    engine::Window window;
    engine::WindowOptions wo;
    wo.width = opt.width;
    wo.height = opt.height;
    wo.fullscreen = opt.fullscreen;
    if (!window.open(wo)) return 1;
    auto& render = world.system<engine::RenderSystem>();
    // A replay needs no picture or sound to be checked, so a failure of either does not stop it;
    // only a window that cannot open does.
    if (!render.attach(&window)) engine::log::warning("replay: running without a renderer");
    engine::OpenAlOutput sound;
    if (sound.open()) engine::Audio::install(&sound);
    world.system<engine::AudioSync>();
    // Only the recorded inputs drive the game: the window's own events are pumped and dropped.
    while (!window.close_requested()) {
        const auto start = clock::now();
        window.pump_events();
        if (!player.step(world)) break;
        // Keeps the recorded pace. The time is measured from before the events are pumped, so a
        // step of 1/60 s with 5 ms of work sleeps about 11.7 ms, and a frame that took longer does
        // not wait.
        if (!opt.fast)
            std::this_thread::sleep_until(
                start + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(player.current_step())));
    }
    // The output is a local object, so it is taken out of global use before it closes. The
    // renderer lets go of the window while the window is still open.
    engine::Audio::install(nullptr);
    sound.close();
    render.attach(nullptr);
    window.close();
    return 0;
}

}  // namespace

// Exit codes: 4 if the file cannot be read or started, 1 if the window fails or the replay
// differs, 0 if it matches.
int run_replay(const AppOptions& opt, engine::World& world, std::FILE* out) {
    Replay replay;
    std::string err;
    if (!read_replay(opt.replay, build_id(), replay, err)) {
        std::fprintf(stderr, "overrun: %s\n", err.c_str());
        return 4;
    }
    ReplayPlayer player(std::move(replay));
    if (!player.start(world, err)) {
        std::fprintf(stderr, "overrun: replay '%s': %s\n", opt.replay.c_str(), err.c_str());
        return 4;
    }
    // Started after the file is read and the scene loaded, so the wall time covers playing alone,
    // plus the opening and closing of a window if there is one.
    const auto wall_start = std::chrono::steady_clock::now();
    if (!opt.headless && display_available()) {
        if (play_windowed(opt, world, player) != 0) return 1;
    } else {
        // Without a display the frames run back to back with no pacing.
        while (player.step(world)) {
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    return player.finish(world, out, wall);
}

}  // namespace app
