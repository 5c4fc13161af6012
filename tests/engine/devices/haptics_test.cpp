// Rumble requests: clamped and dropped when meaningless; SDL's motor with no device says
// so once and stays quiet instead of failing.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/devices/haptics.h"

using namespace engine;

namespace {
struct Motor final : RumbleMotor {
    std::vector<std::pair<float, int>> got;
    bool rumble(float s, int ms) override {
        got.emplace_back(s, ms);
        return true;
    }
};
}  // namespace

TEST(Haptics, RequestsAreClampedAndEmptyOnesDropped) {
    Motor m;
    EXPECT_FALSE(Haptics::rumble(1.0f, 0.2f)) << "no motor installed";
    Haptics::install(&m);
    EXPECT_TRUE(Haptics::rumble(3.0f, 10.0f));
    EXPECT_FALSE(Haptics::rumble(0.0f, 0.2f));
    EXPECT_FALSE(Haptics::rumble(0.5f, -1.0f));
    EXPECT_FALSE(Haptics::rumble(std::nanf(""), 0.2f));  // NaN strength
    Haptics::install(nullptr);
    ASSERT_EQ(m.got.size(), 1u);
    EXPECT_EQ(m.got[0].first, 1.0f);
    EXPECT_EQ(m.got[0].second, 2000);
}

TEST(Haptics, SdlWithoutADeviceStaysQuiet) {
    log::Capture cap;
    SdlRumble sdl;
    EXPECT_FALSE(sdl.open());
    EXPECT_TRUE(cap.contains("haptics:"));
    EXPECT_FALSE(sdl.rumble(0.5f, 100));
}
