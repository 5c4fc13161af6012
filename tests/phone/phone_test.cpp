// The mission screen as a phone delivers it: several fingers at once, a finger that
// slides from one control onto another, touches the system cancels, and the app sent to
// the background and brought back. Fingers are synthetic SDL events through the same
// sinks the window feeds; the scene is the shipped street level in play.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/lifecycle.h"
#include "content/levels/street_level.h"
#include "content/scenes.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/devices/devices.h"
#include "engine/devices/lifecycle_events.h"
#include "engine/input/input.h"
#include "engine/platform/lifecycle.h"
#include "engine/platform/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/on_screen_controls.h"
#include "engine/ui/screen_area.h"
#include "engine/ui/ui_system.h"
#include "engine/window/sdl_events_internal.h"
#include "sdk/analytics/event_reporter.h"
#include "server/PublisherConfig.h"

using engine::GameObject;
using engine::Vec2;

namespace {

class PhoneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::set_terminal(false);
        engine::Prefs::install(store.get());
        PublisherConfig::set_base_url("http://127.0.0.1:9");  // refused at once: no waits on a lookup
        world = std::make_unique<engine::World>();
        devices = std::make_unique<engine::Devices>(*world, nullptr);
        life = std::make_unique<engine::LifecycleEvents>(*world, nullptr);
        app::install_lifecycle(*world);
        store->set_int("Mission_ID_", 6);
        content::register_scenes(*world);
        ASSERT_TRUE(world->scenes().load_scene_now(content::kStreetLevelScene));
        frames(30);
        auto* skip = world->find("SkipButton");
        ASSERT_NE(skip, nullptr);
        ASSERT_EQ(ui().finger_click(*skip->get_component<engine::Button>()), "");
        for (int i = 0; i < 600 && !world->find_with_tag("Player"); ++i) frames(1);
        ASSERT_NE(world->find_with_tag("Player"), nullptr);
        frames(60);
    }
    void TearDown() override {
        engine::set_screen_area({});
        engine::Audio::resume();
        life.reset();
        devices.reset();
        world.reset();
        engine::Prefs::install(nullptr);
        PublisherConfig::reset();
        engine::log::set_terminal(true);
    }

    engine::UiSystem& ui() { return world->system<engine::UiSystem>(); }
    engine::VirtualInput& controls() { return world->system<engine::InputSystem>().touch_controls(); }

    // Every SDL event reaches both sinks, in the window's order.
    void send(const SDL_Event& e) {
        devices->sink()->on_sdl_event(e);
        life->sink()->on_sdl_event(e);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            devices->end_events();
            world->step(1.0 / 60.0);
        }
    }
    // A finger at a point in screen pixels (y up), as SDL reports it: 0..1, y down.
    void finger(Uint32 type, SDL_FingerID id, Vec2 at) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = at.x / devices->screen_size.x;
        e.tfinger.y = 1.0f - at.y / devices->screen_size.y;
        send(e);
    }
    void app_event(Uint32 type, Uint8 window_event = 0) {
        SDL_Event e{};
        e.type = type;
        e.window.event = window_event;
        send(e);
    }
    template <class T>
    engine::Rect rect_of() {
        return ui().screen_rect(world->find_object_of_type<T>()->game_object());
    }
    engine::Rect button_rect(const std::string& name) {
        for (auto* b : world->find_objects_of_type<engine::OnScreenButton>())
            if (b->button_name == name) return ui().screen_rect(b->game_object());
        ADD_FAILURE() << "no on-screen button " << name;
        return {};
    }
    engine::Rect object_rect(const char* name) {
        GameObject* go = world->find(name);
        EXPECT_NE(go, nullptr) << name;
        return go ? ui().screen_rect(go) : engine::Rect{};
    }
    GameObject* player() { return world->find_with_tag("Player"); }

    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::in_memory();
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::Devices> devices;
    std::unique_ptr<engine::LifecycleEvents> life;
};

// Move, look, fire, aim and jump with five fingers at once; SDL's finger ids are 64-bit
// (addresses on iOS), so two of them differ only above the low 32 bits.
TEST_F(PhoneTest, FiveFingersDriveFiveControlsAtOnce) {
    const engine::Rect stick = rect_of<engine::OnScreenStick>();
    const engine::Rect pad = rect_of<engine::LookPad>();
    const Vec2 pad_at = pad.center() + Vec2(-120.0f, 60.0f);
    const SDL_FingerID ids[5] = {0x100000001LL, 0x200000001LL, 7, 8, 9};
    const engine::Vec3 start = player()->transform()->position();
    const engine::Quat facing = player()->transform()->rotation();

    finger(SDL_FINGERDOWN, ids[0], stick.center() + Vec2(stick.size.x * 0.45f, 0.0f));
    finger(SDL_FINGERDOWN, ids[1], pad_at);
    finger(SDL_FINGERDOWN, ids[2], button_rect("Fire1").center());
    finger(SDL_FINGERDOWN, ids[3], button_rect("Aim").center());
    finger(SDL_FINGERDOWN, ids[4], button_rect("Jump").center());
    frames(2);
    EXPECT_EQ(world->system<engine::InputSystem>().touch_count(), 5);
    EXPECT_GT(controls().axis("Horizontal"), 0.8f) << "the stick is pushed right";
    EXPECT_TRUE(controls().button("Fire1"));
    EXPECT_TRUE(controls().button("Aim"));
    EXPECT_TRUE(controls().button("Jump"));

    // The look finger moves while the others hold.
    float turned = 0.0f;
    for (int i = 1; i <= 10; ++i) {
        finger(SDL_FINGERMOTION, ids[1], pad_at + Vec2(8.0f * static_cast<float>(i), 0.0f));
        frames(1);
        turned += controls().axis("Mouse X");
        EXPECT_GT(controls().axis("Horizontal"), 0.8f) << "frame " << i;
        EXPECT_TRUE(controls().button("Fire1")) << "frame " << i;
    }
    EXPECT_GT(turned, 0.0f) << "the look pad turned";
    frames(20);
    EXPECT_GT(glm::length(player()->transform()->position() - start), 0.5f) << "the player walked";
    EXPECT_LT(std::fabs(glm::dot(player()->transform()->rotation(), facing)), 0.99999f) << "the player turned";

    // Each finger lifts on its own and lets go of its control only.
    finger(SDL_FINGERUP, ids[2], button_rect("Fire1").center());
    frames(2);
    EXPECT_FALSE(controls().button("Fire1"));
    EXPECT_TRUE(controls().button("Aim"));
    EXPECT_GT(controls().axis("Horizontal"), 0.8f);
    finger(SDL_FINGERUP, ids[0], stick.center());
    frames(2);
    EXPECT_FLOAT_EQ(controls().axis("Horizontal"), 0.0f);
    EXPECT_TRUE(controls().button("Jump"));
    for (int k : {1, 3, 4}) finger(SDL_FINGERUP, ids[k], Vec2(640.0f, 360.0f));
    frames(2);
    EXPECT_EQ(world->system<engine::InputSystem>().touch_count(), 0);
    EXPECT_FALSE(controls().button("Aim"));
    EXPECT_FALSE(controls().button("Jump"));
}

// A finger keeps the control it went down on: the stick follows it across the fire button,
// the fire button stays held while it slides onto the look pad, and a button left by its
// finger does not click.
TEST_F(PhoneTest, AFingerSlidingOntoAnotherControlKeepsTheFirst) {
    const engine::Rect stick = rect_of<engine::OnScreenStick>();
    const engine::Rect fire = button_rect("Fire1");
    const engine::Rect pad = rect_of<engine::LookPad>();

    finger(SDL_FINGERDOWN, 1, stick.center());
    frames(1);
    for (int i = 1; i <= 10; ++i) {
        finger(SDL_FINGERMOTION, 1, stick.center() + (fire.center() - stick.center()) * (static_cast<float>(i) / 10.0f));
        frames(1);
    }
    frames(1);
    EXPECT_FALSE(controls().button("Fire1")) << "sliding onto fire does not fire";
    EXPECT_GT(controls().axis("Horizontal"), 0.9f) << "the stick stays pushed to its edge";
    finger(SDL_FINGERUP, 1, fire.center());
    frames(2);
    EXPECT_FLOAT_EQ(controls().axis("Horizontal"), 0.0f);
    EXPECT_FALSE(controls().button("Fire1"));

    finger(SDL_FINGERDOWN, 2, fire.center());
    frames(2);
    ASSERT_TRUE(controls().button("Fire1"));
    for (int i = 1; i <= 10; ++i) {
        finger(SDL_FINGERMOTION, 2, fire.center() + (pad.center() - fire.center()) * (static_cast<float>(i) / 10.0f));
        frames(1);
        EXPECT_FLOAT_EQ(controls().axis("Mouse X"), 0.0f) << "the pad never got this finger";
    }
    EXPECT_TRUE(controls().button("Fire1")) << "still firing on the pad";
    finger(SDL_FINGERUP, 2, pad.center());
    frames(2);
    EXPECT_FALSE(controls().button("Fire1"));

    auto* turn = world->find("TwistButton")->get_component<engine::Button>();
    int clicks = 0;
    turn->on_click().add_listener([&] { ++clicks; });
    const engine::Rect t = object_rect("TwistButton");
    finger(SDL_FINGERDOWN, 3, t.center());
    frames(1);
    finger(SDL_FINGERMOTION, 3, t.center() + Vec2(0.0f, -200.0f));
    frames(1);
    finger(SDL_FINGERUP, 3, t.center() + Vec2(0.0f, -200.0f));
    frames(2);
    EXPECT_EQ(clicks, 0) << "a finger that slid off does not click";
    finger(SDL_FINGERDOWN, 4, t.center());
    frames(1);
    finger(SDL_FINGERUP, 4, t.center());
    frames(2);
    EXPECT_EQ(clicks, 1) << "a plain tap clicks";
}

// The system takes the screen (the app goes to the background, the window loses focus):
// every finger is cancelled, nothing it held stays held and the button under it does not
// click, not even when SDL later reports that finger lifting.
TEST_F(PhoneTest, TouchesCancelledByTheSystemLetGoWithoutClicking) {
    struct Case {
        const char* what;
        Uint32 type;
        Uint8 window_event;
        Uint32 back;
        Uint8 back_event;
    };
    const Case cases[] = {
        {"will enter background", SDL_APP_WILLENTERBACKGROUND, 0, SDL_APP_DIDENTERFOREGROUND, 0},
        {"focus lost", SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED},
    };
    auto* turn = world->find("TwistButton")->get_component<engine::Button>();
    int clicks = 0;
    turn->on_click().add_listener([&] { ++clicks; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const engine::Rect stick = rect_of<engine::OnScreenStick>();
        finger(SDL_FINGERDOWN, 11, stick.center() + Vec2(0.0f, stick.size.y * 0.45f));
        finger(SDL_FINGERDOWN, 12, button_rect("Fire1").center());
        finger(SDL_FINGERDOWN, 13, object_rect("TwistButton").center());
        frames(2);
        ASSERT_GT(controls().axis("Vertical"), 0.8f);
        ASSERT_TRUE(controls().button("Fire1"));

        app_event(c.type, c.window_event);
        frames(2);
        EXPECT_FLOAT_EQ(controls().axis("Vertical"), 0.0f);
        EXPECT_FALSE(controls().button("Fire1"));
        EXPECT_EQ(world->system<engine::InputSystem>().touch_count(), 0);
        EXPECT_TRUE(world->find("PauseScreen")) << "the mission paused";

        app_event(c.back, c.back_event);
        for (SDL_FingerID id : {11, 12, 13}) finger(SDL_FINGERUP, id, object_rect("PauseScreen").center());
        frames(2);
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(world->system<engine::InputSystem>().touch_count(), 0) << "lifts of cancelled fingers are no touches";

        // Back to play for the next case, through the pause menu's own Resume.
        auto* r = world->find("PauseResumeBTN");
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(ui().finger_click(*r->get_component<engine::Button>()), "");
        frames(2);
        ASSERT_EQ(engine::Time::time_scale(), 1.0f);
    }
}

// Every control and text of the screen in play stays inside the safe rect: a notch on
// either side with the home bar below, a tablet whose density shrinks the canvas, and a
// portrait window letterboxed to a landscape band. Fingers at the controls still reach them.
TEST_F(PhoneTest, EveryControlAndTextStaysInsideTheSafeArea) {
    struct Case {
        const char* what;
        Vec2 screen;
        engine::ScreenArea area;
    };
    const Case cases[] = {
        {"notch left, home bar", {2400, 1080}, {132, 0, 0, 63, 0}},
        {"notch right, 440 dpi", {2400, 1080}, {0, 0, 132, 63, 440}},
        {"160-dpi tablet", {1280, 800}, {0, 24, 0, 0, 160}},
        {"portrait, letterboxed", {1080, 2400}, {0, 132, 0, 63, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::set_screen_area(c.area);
        devices->screen_size = c.screen;
        frames(2);
        const engine::Rect safe = engine::safe_rect(c.screen);
        EXPECT_GE(safe.min.x, std::max(c.area.left, c.area.right) - 1e-3f);
        EXPECT_GE(safe.min.y, std::max(c.area.bottom, c.area.top) - 1e-3f);
        int drawn = 0;
        for (const auto& item : ui().build_draw_list()) {
            const GameObject* go = item.graphic->game_object();
            const engine::Rect r = item.rect;
            const bool inside = r.min.x >= safe.min.x - 0.01f && r.min.y >= safe.min.y - 0.01f &&
                                r.max().x <= safe.max().x + 0.01f && r.max().y <= safe.max().y + 0.01f;
            EXPECT_TRUE(inside) << go->name() << " at " << r.min.x << "," << r.min.y << " size " << r.size.x << "x"
                                << r.size.y;
            ++drawn;
        }
        EXPECT_GT(drawn, 20);
        for (const char* name : {"PauseBTN", "TwistButton"})
            EXPECT_EQ(ui().finger_refusal(*world->find(name)->get_component<engine::Button>()), "") << name;
        // A finger on the fire button, wherever the layout put it, fires.
        finger(SDL_FINGERDOWN, 21, button_rect("Fire1").center());
        frames(2);
        EXPECT_TRUE(controls().button("Fire1"));
        finger(SDL_FINGERUP, 21, button_rect("Fire1").center());
        frames(2);
    }
}

// Sent to the background mid-mission: the pause menu opens through the pause button's own
// path, every sound stops, buffered events go out and the profile's file is complete on
// its own. Back again: the sound returns and the mission stays paused.
TEST_F(PhoneTest, BackgroundPausesTheMissionStopsSoundAndFlushes) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("overrun_phone_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string err;
    auto file_store = engine::PreferenceStore::open(dir / "prefs.sqlite", &err);
    ASSERT_TRUE(file_store) << err;
    engine::Prefs::install(file_store.get());
    engine::Prefs::set_int("Phone_Test_Key", 7);
    ASSERT_GT(fs::file_size(dir / "prefs.sqlite-wal"), 0u) << "the write sits in the write-ahead log";
    sdk::analytics::EventReporter::report_event("Phone_Test_Event");

    std::vector<engine::AudioSource*> playing;
    for (auto* a : world->find_objects_of_type<engine::AudioSource>())
        if (a->is_playing()) playing.push_back(a);
    ASSERT_FALSE(playing.empty()) << "the mission has its music";
    ASSERT_FALSE(world->find("PauseScreen"));

    app_event(SDL_APP_WILLENTERBACKGROUND);
    app_event(SDL_APP_DIDENTERBACKGROUND);
    EXPECT_TRUE(world->find("PauseScreen")) << "the pause menu shows";
    EXPECT_FALSE(world->find("PauseBTN"));
    EXPECT_EQ(engine::Time::time_scale(), 0.0f);
    EXPECT_TRUE(engine::Audio::suspended());
    for (auto* a : playing) EXPECT_FALSE(a->is_playing()) << a->game_object()->name();
    EXPECT_TRUE(sdk::analytics::EventReporter::pending().empty());
    EXPECT_EQ(fs::file_size(dir / "prefs.sqlite-wal"), 0u) << "the log was folded into the file";
    EXPECT_EQ(engine::Prefs::get_int("Phone_Test_Key"), 7);

    app_event(SDL_APP_WILLENTERFOREGROUND);
    app_event(SDL_APP_DIDENTERFOREGROUND);
    frames(120);
    EXPECT_FALSE(engine::Audio::suspended());
    for (auto* a : playing)
        if (a->loop) {
            EXPECT_TRUE(a->is_playing()) << a->game_object()->name();
        }
    EXPECT_TRUE(world->find("PauseScreen")) << "the mission is left paused";
    EXPECT_EQ(engine::Time::time_scale(), 0.0f);

    engine::Prefs::install(store.get());
    file_store.reset();
    fs::remove_all(dir);
}

}  // namespace
