// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// A test passes by its assertions alone. Code under test that ends the
// process while a test runs (a stray exit(0)) would otherwise end the
// binary with status 0 and hide every failure reported so far, so such an
// exit is made a failure of its own. A death test's child is meant to end,
// and is left alone.
void failExitDuringTest() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test) return;
    std::fprintf(stderr, "\nerror: the process was ended by exit() during %s.%s, outside a death test\n",
                 test->test_suite_name(), test->name());
    std::fflush(stderr);
    _exit(1);
}

bool isDeathTestChild(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0) return true;
    return false;
}
}  // namespace

int main(int argc, char** argv) {
    // Every test that opens a window uses SDL's dummy driver unless the
    // environment asks for another one.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (!isDeathTestChild(argc, argv)) std::atexit(failExitDuringTest);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    return RUN_ALL_TESTS();
}
