// The cut-scene toolkit: typewriter, cut-scene zombie slide, orbit camera, map pan and zoom.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/graphic.h"
#include "game/common/profile_keys.h"
#include "game/cutscenes/CameraRotate.h"
#include "game/cutscenes/CutSceneZombiePos.h"
#include "game/cutscenes/PanAndZoom.h"
#include "game/cutscenes/TypeWritterEffect_Script.h"
#include "game/mission/MissionData_Loader_Script.h"

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

// Gives each test its own world and in-memory preferences, and clears the toolkit's static
// instances afterwards.
class ToolkitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::set_terminal(false);
        engine::Prefs::install(store.get());
    }
    void TearDown() override {
        // These statics outlive the world. CameraRotate keeps the first instance it gets, so one
        // left over could hold the slot against the next test's camera.
        MissionData_Loader_Script::MissionData_instance.reset();
        CameraRotate::instance.reset();
        engine::Prefs::install(nullptr);
        engine::log::set_terminal(true);
    }
    // Runs 1/60 s frames up to the last one that ends no later than `seconds` after `from`.
    void run_to(double from, double seconds) {
        while (world.clock().time() + 1.0 / 60.0 - from <= seconds + 1e-9) world.run_frames(1);
    }

    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::in_memory();
    engine::World world;
};

// ---- typewriter

struct Typewriter {
    // The object whose showing and hiding starts and stops the typing; the text sits on a separate
    // object.
    GameObject* go;
    TypeWritterEffect_Script* tw;
    engine::Text* text;
};

// Returns the typewriter still hidden, since typing starts as soon as the object is shown and the
// fields must be set by then. With splash left true it types the given words and not a mission's
// text.
Typewriter make_typewriter(const std::string& words, bool splash = true) {
    GameObject* go = GameObject::create("Typewriter");
    go->set_active(false);
    auto* tw = go->add_component<TypeWritterEffect_Script>();
    // On its own object, so hiding the typewriter leaves the text readable for the checks.
    auto* text = GameObject::create("Text")->add_component<engine::Text>();
    // An old value proves that the first letter replaces the text and is not added to it.
    text->text = "old";
    tw->MainText = text;
    tw->TextToBeShown = words;
    tw->IsSplash = splash;
    return {go, tw, text};
}

TEST_F(ToolkitTest, TypewriterShowsOneMoreLetterEachDelay) {
    Typewriter t = make_typewriter("abc");
    t.go->set_active(true);
    const double t0 = world.clock().time();
    struct Step {
        double at;
        const char* shown;
        bool typing;
    };
    // The first letter at once; each later one a delay on; over one delay after the last.
    const Step steps[] = {{0.0, "a", true},    {0.09, "a", true},  {0.1, "ab", true},  {0.19, "ab", true},
                          {0.2, "abc", true},  {0.29, "abc", true}, {0.3, "abc", false}, {1.0, "abc", false}};
    // No frame has run yet: the first letter is typed inside set_active().
    EXPECT_EQ(t.text->text, "a");
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        // Times count from t0, so rounding does not build up from step to step. Up to 0.09 s five
        // frames fit (0.083 s) and "a" stays; the sixth ends at 0.1 s and brings "ab".
        run_to(t0, s.at);
        EXPECT_EQ(t.text->text, s.shown);
        EXPECT_EQ(t.tw->typing(), s.typing);
    }
}

TEST_F(ToolkitTest, TypewriterStopsWhenHiddenAndStartsOverWhenShown) {
    Typewriter t = make_typewriter("hello");
    t.go->set_active(true);
    // Letters come at 0, 0.1 and 0.2 s, so 0.25 s shows three.
    run_to(world.clock().time(), 0.25);
    ASSERT_EQ(t.text->text, "hel");
    t.go->set_active(false);
    world.run_frames(60);
    EXPECT_EQ(t.text->text, "hel");
    EXPECT_FALSE(t.tw->typing());

    t.go->set_active(true);
    // Showing it again begins from the first letter, not from where it stopped.
    EXPECT_EQ(t.text->text, "h");
    // Switching only the behaviour off and on must not leave two typewriters running.
    t.tw->set_enabled(false);
    t.tw->set_enabled(true);
    const double t0 = world.clock().time();
    // A single typewriter has typed two letters by now; a leftover one writing to the same text
    // would disturb the count.
    run_to(t0, 0.11);
    EXPECT_EQ(t.text->text, "he");
    run_to(t0, 1.0);
    EXPECT_EQ(t.text->text, "hello");
}

// In UTF-8 the accented letters take two bytes each, so typing byte by byte would show half a
// character after the "D".
TEST_F(ToolkitTest, TypewriterWaitsInGameTimeAndTypesWholeCharacters) {
    Typewriter t = make_typewriter("Déjà");
    t.go->set_active(true);
    EXPECT_EQ(t.text->text, "D");
    engine::Time::set_time_scale(0.0f);
    // Two seconds' worth of frames with game time stopped must not bring the next letter.
    world.run_frames(120);
    EXPECT_EQ(t.text->text, "D");
    engine::Time::set_time_scale(1.0f);
    // Taken after the clock runs again: the second letter still needs its full delay, counted from
    // here.
    const double t0 = world.clock().time();
    run_to(t0, 0.1);
    EXPECT_EQ(t.text->text, "Dé");
    run_to(t0, 0.2);
    EXPECT_EQ(t.text->text, "Déj");
    run_to(t0, 0.3);
    EXPECT_EQ(t.text->text, "Déjà");
}

TEST_F(ToolkitTest, TypewriterTakesTheCurrentMissionsNameOrBriefing) {
    auto* holder = GameObject::create("Catalogue")->add_component<MissionData_Loader_Script>();
    holder->AllMissions.resize(3);
    for (int i = 0; i < 3; ++i) {
        holder->AllMissions[static_cast<std::size_t>(i)].MissionName = "Name" + std::to_string(i);
        holder->AllMissions[static_cast<std::size_t>(i)].MissionDescription = "Brief" + std::to_string(i);
    }
    // Each row gives the stored mission id, the two switches and the text expected. Without
    // splash, the name switch chooses between MissionName and MissionDescription.
    struct Case {
        int mission;
        bool splash, name;
        const char* typed;
    };
    const Case cases[] = {
        {2, false, true, "Name2"},  {2, false, false, "Brief2"}, {0, false, true, "Name0"},
        {1, true, true, "Splash"},  // the splash keeps the designer's line
        {7, false, true, "Splash"}, // no such mission: the line it had stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Stored before the typewriter is shown, because the text is chosen when typing starts.
        game::profile::set_int(game::profile::kMissionId, c.mission);
        Typewriter t = make_typewriter("Splash", c.splash);
        t.tw->IsMissionName = c.name;
        // Shorter than a frame, so 60 frames are plenty for these short texts even at one letter a
        // frame.
        t.tw->Timedelay = 0.01f;
        t.go->set_active(true);
        world.run_frames(60);
        EXPECT_EQ(t.text->text, c.typed);
    }
}

// ---- cut-scene zombie

TEST_F(ToolkitTest, ZombieSlideCoversItsShareOfTheWayPerFrame) {
    GameObject* z = GameObject::create("Zombie");
    z->transform()->set_position(Vec3(0, 0, 12));
    auto* slide = z->add_component<CutSceneZombiePos>();
    slide->EndPosZom = GameObject::create("Mark")->transform();
    // The share covered per frame is LerpTime times the frame time, 3 / 60 = 5 percent, so the
    // first frame goes from 12 to 11.4.
    slide->LerpTime = 3.0f;
    world.run_frames(30);
    EXPECT_EQ(z->transform()->position().z, 12.0f);  // not started

    slide->StartMoveZomb();
    world.run_frames(1);
    EXPECT_NEAR(z->transform()->position().z, 12.0f * (1.0f - 3.0f / 60.0f), 1e-4);

    // With the time scale at 0 the share per frame is 0 and the zombie holds its place.
    engine::Time::set_time_scale(0.0f);
    const float held = z->transform()->position().z;
    world.run_frames(30);
    EXPECT_EQ(z->transform()->position().z, held);
    engine::Time::set_time_scale(1.0f);

    // Each frame leaves 95 percent of the remaining way, so the distance keeps shrinking without
    // passing the mark.
    world.run_frames(600);
    EXPECT_LT(z->transform()->position().z, 0.01f);
    EXPECT_GT(z->transform()->position().z, 0.0f);  // slows near the mark, never quite there
}

// ---- orbit camera

struct Orbit {
    CameraRotate* cam;
    GameObject* root;
};

Orbit make_orbit() {
    GameObject* root = GameObject::create("Showcase");
    GameObject* go = GameObject::create("OrbitCamera");
    // Five units behind the showcase and one above it; the showcase stays at the origin, so the
    // orbit's radius is 5.
    go->transform()->set_position(Vec3(0, 1, -5));
    auto* cam = go->add_component<CameraRotate>();
    cam->vehicleRoot = root->transform();
    return {cam, root};
}

float yaw_of(const Orbit& o) { return o.cam->transform()->euler_angles().y; }

TEST_F(ToolkitTest, OrbitCameraDriftsAtATenthOfADegreePerFrame) {
    Orbit o = make_orbit();
    EXPECT_EQ(CameraRotate::instance.get(), o.cam);
    Orbit second = make_orbit();
    EXPECT_EQ(CameraRotate::instance.get(), o.cam);  // the first one keeps the slot
    // The second camera has served its purpose and is hidden for the rest of the test.
    second.cam->game_object()->set_active(false);

    // Ten seconds for x to ease to its drift value of 0.1 before the turning is measured.
    world.run_frames(600);
    EXPECT_NEAR(o.cam->x, 0.1f, 1e-4);
    const float before = yaw_of(o);
    world.run_frames(10);
    // Ten frames at 0.1 degrees make 1 degree. Adding 360 before fmod keeps that true when the yaw
    // wraps, as from 359.5 to 0.5.
    EXPECT_NEAR(std::fmod(yaw_of(o) - before + 360.0f, 360.0f), 1.0f, 1e-2);
    // The orbit keeps its distance from the showcase.
    EXPECT_NEAR(engine::math::distance(o.cam->transform()->position(), Vec3(0, 1, 0)), 5.0f, 1e-3);
}

TEST_F(ToolkitTest, OrbitCameraFollowsOneMovingFinger) {
    Orbit o = make_orbit();
    engine::InputSystem& in = engine::input();
    struct Case {
        bool canrotate;
        float drag;     // finger movement this frame, pixels
        float expect;   // x after one frame from 0
    };
    // The share of the way to its target that x moves in one frame. A 10 px drag is limited to 2,
    // times 5 makes a target of 10, and 0.05 of that is 0.5.
    const float ease = 3.0f / 60.0f;
    const Case cases[] = {
        {true, 10.0f, 2.0f * 5.0f * ease},   // limited to 2 before the speed
        {true, -1.0f, -1.0f * 5.0f * ease},
        {true, 0.0f, 0.0f},                   // a resting finger leaves x alone
        {false, 10.0f, 0.1f * ease},          // touch turning off: it drifts instead
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drag);
        o.cam->ToSetCanRotate(c.canrotate);
        in.touch_begin(1, Vec2(400, 300));
        // The finger's first frame passes without movement, so the next one holds just the drag of
        // this case.
        world.run_frames(1);
        // Clears what drift has built up, so the expected value is one easing step from 0.
        o.cam->x = 0.0f;
        in.touch_move(1, Vec2(400 + c.drag, 300));
        world.run_frames(1);
        EXPECT_NEAR(o.cam->x, c.expect, 1e-5);
        in.touch_end(1);
        // Lets the released finger disappear before the next case begins a touch with the same id.
        world.run_frames(2);
    }
}

TEST_F(ToolkitTest, OrbitCameraKeepsTurningWhileTheClockIsStopped) {
    Orbit o = make_orbit();
    // Differs from the drift value of 0.1, so any easing would show.
    o.cam->x = 0.5f;
    engine::Time::set_time_scale(0.0f);
    const float before = yaw_of(o);
    world.run_frames(4);
    EXPECT_EQ(o.cam->x, 0.5f);  // no easing towards the drift speed
    // The turn adds x once per frame whatever the time scale: 4 * 0.5 = 2 degrees. Only the easing
    // depends on game time.
    EXPECT_NEAR(std::fmod(yaw_of(o) - before + 360.0f, 360.0f), 2.0f, 1e-3);
    engine::Time::set_time_scale(1.0f);
}

// ---- map pan and zoom

class MapTest : public ToolkitTest {
  protected:
    // The picture is a unit quad scaled to 2000 by 1200 and placed off the origin, so an extent
    // that ignored the position would give other numbers. The camera looks at its centre.
    void SetUp() override {
        ToolkitTest::SetUp();
        world.begin_batch();
        GameObject* map = GameObject::create("Map");
        map->transform()->set_position(Vec3(100, 50, 10));
        map->transform()->set_local_scale(Vec3(2000, 1200, 1));
        auto* picture = map->add_component<engine::MeshRenderer>();
        picture->mesh = engine::Mesh::make_quad(1.0f);
        GameObject* cam_go = GameObject::create("MapCamera");
        cam_go->transform()->set_position(Vec3(100, 50, 0));
        cam = cam_go->add_component<engine::Camera>();
        cam->orthographic = true;
        // Half the view's height, so 1000 units are visible from top to bottom, between the zoom
        // limits of 440 and 540 that the tests below reach.
        cam->orthographic_size = 500.0f;
        pan = GameObject::create("MapControl")->add_component<PanAndZoom>();
        pan->MapCam = cam;
        pan->MapRender = picture;
        world.end_batch();
        // The extents are read after this frame, once the control has had its start.
        world.run_frames(1);
    }
    Vec3 cam_pos() const { return cam->transform()->position(); }

    engine::Camera* cam = nullptr;
    PanAndZoom* pan = nullptr;
};

TEST_F(MapTest, ExtentComesFromTheMapsPosition) {
    // Centre 100 minus half of 2000; the upper bound is 100 + 1000, and y runs likewise over 50
    // plus and minus 600.
    EXPECT_FLOAT_EQ(pan->MapMinX, -900.0f);
    EXPECT_FLOAT_EQ(pan->MapMaxX, 1100.0f);
    EXPECT_FLOAT_EQ(pan->MapMinY, -550.0f);
    EXPECT_FLOAT_EQ(pan->MapMaxY, 650.0f);
}

TEST_F(MapTest, ClampKeepsTheViewOnTheMap) {
    const float a = cam->aspect();
    struct Case {
        float size;
        Vec3 in, out;
    };
    // Half the view's width at each zoom. The centre must stay this far from the left and right
    // edges, and by the size itself from the top and bottom.
    const float w440 = 440.0f * a, w540 = 540.0f * a;
    // The first row is already inside and must come back unchanged; the others leave the map on
    // one side or at a corner. At size 540 the centre's y may go up to 650 - 540 = 110. The z
    // passes through in every row.
    const Case cases[] = {
        {440, Vec3(100, 50, -3), Vec3(100, 50, -3)},
        {440, Vec3(5000, 50, 0), Vec3(1100 - w440, 50, 0)},
        {440, Vec3(-5000, -5000, 0), Vec3(-900 + w440, -550 + 440, 0)},
        {540, Vec3(100, 5000, 0), Vec3(100, 650 - 540, 0)},
        {540, Vec3(-5000, 0, 0), Vec3(-900 + w540, 0, 0)},
    };
    for (const Case& c : cases) {
        cam->orthographic_size = c.size;
        const Vec3 got = pan->ClampMapCamera(c.in);
        EXPECT_NEAR(got.x, c.out.x, 1e-3);
        EXPECT_NEAR(got.y, c.out.y, 1e-3);
        EXPECT_EQ(got.z, c.out.z);
    }
    // A view wider than the map: a value below the lower bound takes the lower bound.
    pan->MapMinX = 0.0f;
    pan->MapMaxX = 100.0f;
    cam->orthographic_size = 500.0f;
    EXPECT_NEAR(pan->ClampMapCamera(Vec3(10, 50, 0)).x, 500.0f * a, 1e-3);
}

TEST_F(MapTest, PinchZoomsWithinItsLimitsAndNeverPans) {
    engine::InputSystem& in = engine::input();
    in.touch_begin(1, Vec2(600, 360));
    in.touch_begin(2, Vec2(680, 360));
    world.run_frames(1);
    const Vec3 before = cam_pos();
    // Spread by 40 px: zoom in by 28.
    in.touch_move(1, Vec2(580, 360));
    in.touch_move(2, Vec2(700, 360));
    world.run_frames(1);
    // The gap grows from 80 to 120 px and each pixel counts 0.7, so 40 * 0.7 = 28.
    EXPECT_NEAR(cam->orthographic_size, 500.0f - 28.0f, 1e-3);
    EXPECT_EQ(cam_pos(), before);
    // Far past the closest zoom.
    in.touch_move(1, Vec2(100, 360));
    in.touch_move(2, Vec2(1200, 360));
    world.run_frames(1);
    // A gap of 1100 px would ask for far less than the lower limit, so the size stops at 440.
    EXPECT_FLOAT_EQ(cam->orthographic_size, 440.0f);
    // The midpoint between the fingers moved from 640 to 650 px here, yet the camera has not
    // followed it.
    EXPECT_EQ(cam_pos(), before);
    // Pinching out stops at the widest.
    in.touch_move(1, Vec2(640, 360));
    in.touch_move(2, Vec2(641, 360));
    world.run_frames(1);
    EXPECT_FLOAT_EQ(cam->orthographic_size, 540.0f);
    in.touch_end(1);
    in.touch_end(2);
    world.run_frames(2);
}

TEST_F(MapTest, DragKeepsTheGrabbedPointUnderTheFinger) {
    engine::InputSystem& in = engine::input();
    // The closest zoom shows the least of the map, which leaves the most room before the clamp
    // would cut the drag short.
    cam->orthographic_size = 440.0f;
    in.touch_begin(1, Vec2(640, 360));
    world.run_frames(1);
    in.touch_move(1, Vec2(740, 360));  // 100 px right
    world.run_frames(1);
    // The view is 880 units tall over 720 px, about 1.22 units per pixel. The camera moves against
    // the finger, so 100 px to the right takes x from 100 to about -22.2.
    const float world_per_px = 2.0f * 440.0f / 720.0f;
    EXPECT_NEAR(cam_pos().x, 100.0f - 100.0f * world_per_px, 1e-2);
    EXPECT_NEAR(cam_pos().y, 50.0f, 1e-3);
    // Without finger movement the grabbed point is already in place; a drag applied again each
    // frame would let the map creep on.
    world.run_frames(5);  // held still: the map stays
    EXPECT_NEAR(cam_pos().x, 100.0f - 100.0f * world_per_px, 1e-2);
    in.touch_end(1);
    world.run_frames(2);
}

TEST_F(MapTest, ScrollWheelZooms) {
    engine::InputSystem& in = engine::input();
    // The limits 440 and 540 span 100 units, so one notch takes the size from 500 to 490.
    in.add_scroll(Vec2(0, 1.0f));  // one notch: a tenth of the 100-unit range
    world.run_frames(1);
    EXPECT_NEAR(cam->orthographic_size, 490.0f, 1e-3);
    // Thirty notches back would ask for 490 + 300 = 790, and the size stops at the upper limit.
    in.add_scroll(Vec2(0, -30.0f));
    world.run_frames(1);
    EXPECT_FLOAT_EQ(cam->orthographic_size, 540.0f);
    // A frame with no new scroll leaves the zoom where it is.
    world.run_frames(1);
    EXPECT_FLOAT_EQ(cam->orthographic_size, 540.0f);
}

}  // namespace
