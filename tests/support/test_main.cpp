#include <gtest/gtest.h>

#include <cstdlib>

#include "alarm.h"

int main(int argc, char** argv) {
    // Every test that opens a window uses SDL's dummy driver unless the
    // environment asks for another one.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // The countdown's alarm in these tests plays no chime and sends no
    // notification; the end-to-end tests hear and read them.
    setAlarmExtrasEnabled(false);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    return RUN_ALL_TESTS();
}
