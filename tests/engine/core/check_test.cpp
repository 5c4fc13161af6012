// A failed ENGINE_CHECK as a debug build compiles it: the program stops with the message
// (the release behaviour, logging and going on, is seen where the engine's own checks fail
// in the other tests). The switch is set here before the header so the release build runs
// this test too.
#define ENGINE_CHECKS_STOP true
#include "engine/core/log.h"

#include <gtest/gtest.h>

namespace {

int checked_half(int n) {
    ENGINE_CHECK(n % 2 == 0, "odd count " << n);
    return n / 2;
}

TEST(CheckDeathTest, AFailedCheckStopsWithItsMessageWhereItFails) {
    engine::log::set_terminal(false);
    EXPECT_EQ(checked_half(4), 2);
    EXPECT_DEATH(checked_half(3), "engine: odd count 3 \\(.*check_test.cpp:[0-9]+\\)");
    engine::log::set_terminal(true);
}

}  // namespace
