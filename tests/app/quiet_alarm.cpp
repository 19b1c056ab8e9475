// SPDX-License-Identifier: MIT
// Linked into the binaries whose tests run the countdown in-process: its
// alarm there plays no chime and sends no notification; the end-to-end tests
// hear and read them.
#include <gtest/gtest.h>

#include "alarm.h"

namespace {
class QuietAlarm : public ::testing::Environment {
public:
    void SetUp() override { setAlarmExtrasEnabled(false); }
};

::testing::Environment* const kQuietAlarm = ::testing::AddGlobalTestEnvironment(new QuietAlarm);
}  // namespace
