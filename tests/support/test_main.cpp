#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // Every test that opens a window uses SDL's dummy driver unless the
    // environment asks for another one.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    return RUN_ALL_TESTS();
}
