/*
 * Tries single controls at trial rectangles against the default pad layout, then sends layouts
 * through the preference store and back. An empty answer means the spot is sound; other answers
 * are matched by a fragment of their reason. The storage test installs its own in-memory store
 * first, because the layout functions reach preferences through a global.
 */
#include "content/controller/pad_layout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/prefs.h"

namespace content {
namespace {

using engine::Rect;
using engine::Vec2;
using ::testing::HasSubstr;

TEST(PadLayout, EveryLimitOfADropNamesItsReason) {
    const PadLayout l = default_pad_layout();
    ASSERT_EQ(pad_layout_problem(l), "");
    struct Case {
        const char* control;
        Rect where;
        const char* problem;  // "" sound
    };
    // The last two rows differ by one unit of size: Jump from y 210 ends at 360 with 150 and at
    // 361 with 151, and just the second counts as overlap.
    const Case cases[] = {
        {"Run1", Rect{Vec2(700.0f, 40.0f), Vec2(80.0f)}, ""},
        {"Run1", Rect{Vec2(-10.0f, 40.0f), Vec2(80.0f)}, "would leave the screen's free part"},
        {"Run1", Rect{Vec2(820.0f, 560.0f), Vec2(80.0f)}, "would leave the screen's free part"},  // the top band
        {"ThrowGrenade", Rect{Vec2(1140.0f, 520.0f), Vec2(80.0f)}, "leave"},  // its count above it would
        {"Fire1", Rect{Vec2(1080.0f, 40.0f), Vec2(50.0f)}, "FIRE would be too small"},
        {"Fire1", Rect{Vec2(900.0f, 40.0f), Vec2(400.0f)}, "FIRE would be too large"},
        {"MoveStick", Rect{Vec2(40.0f, 300.0f), Vec2(100.0f)}, "would cover the heal kit"},
        {"Run1", Rect{Vec2(480.0f, 40.0f), Vec2(80.0f)}, "would cover the weapon switch"},
        {"Crouch", Rect{Vec2(920.0f, 150.0f), Vec2(80.0f)}, "CROUCH would overlap AIM"},
        {"Jump", Rect{Vec2(1124.0f, 210.0f), Vec2(150.0f)}, ""},  // touching the grenade is not over it
        {"Jump", Rect{Vec2(1124.0f, 210.0f), Vec2(151.0f)}, "JUMP would overlap GRENADE"},
    };
    for (const Case& c : cases) {
        const std::string got = pad_spot_problem(l, l.index_of(c.control), c.where);
        // An empty fragment would match every text, so sound spots need the exact comparison.
        if (*c.problem)
            EXPECT_THAT(got, HasSubstr(c.problem)) << c.control;
        else
            EXPECT_EQ(got, "") << c.control;
    }
}

TEST(PadLayout, StoredLayoutsComeBackAndUnsoundOnesAreIgnored) {
    auto store = engine::PreferenceStore::in_memory();
    engine::Prefs::install(store.get());
    PadLayout moved = default_pad_layout();
    moved.spots[static_cast<std::size_t>(moved.index_of("Run1"))].corner = Vec2(700.5f, 40.0f);
    store_pad_layout(moved);
    EXPECT_TRUE(stored_pad_layout() == moved);

    // The accepted form is name:x,y,size; these have too few numbers, an unknown name, letters,
    // too many numbers, and an overlap.
    for (const char* text : {"Fire1:1,2", "Nope:1,2,3", "Fire1:a,b,c", "Fire1:1080,40,140,9",
                             "Fire1:820,40,80" /* over run */}) {
        engine::Prefs::set_string("Pad_Layout", text);
        EXPECT_TRUE(stored_pad_layout() == default_pad_layout()) << text;
    }
    // A control not named keeps its default place.
    engine::Prefs::set_string("Pad_Layout", "Run1:700,40,80");
    EXPECT_EQ(stored_pad_layout().rect(3).min.x, 700.0f);
    EXPECT_EQ(stored_pad_layout().rect(1).min.x, 1080.0f);
    reset_pad_layout();
    EXPECT_FALSE(engine::Prefs::has_key("Pad_Layout"));
    // The global must let go before the local store is destroyed.
    engine::Prefs::install(nullptr);
}

}  // namespace
}  // namespace content
