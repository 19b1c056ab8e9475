// The texts of the notification at the alarm: the body pattern filled in
// (a translation is the user's text and must never act as a format), the
// clock time and the minutes.
#include "alarm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

TEST(AlarmNotice, FillsTheClockTimeAndTheMinutesAndNothingElse) {
    const struct {
        const char* pattern;
        const char* filled;
    } cases[] = {
        {"Fertig seit %1 Uhr, nach %2 Minuten Ziehzeit", "Fertig seit 18:05 Uhr, nach 3.5 Minuten Ziehzeit"},
        {"%2 min, %1", "3.5 min, 18:05"},    // another order
        {"%1 %1", "18:05 18:05"},            // twice
        {"100%% %1", "100% 18:05"},          // a percent sign of its own
        {"%s%n%x%d %3 %", "%s%n%x%d %3 %"},  // printf's marks are plain text
        {"%%1", "%1"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(fillReadyText(c.pattern, "18:05", "3.5"), c.filled) << c.pattern;
}

TEST(AlarmNotice, MinutesAsTheKnobsWriteThem) {
    EXPECT_EQ(minutesText(30), "0.5");
    EXPECT_EQ(minutesText(180), "3.0");
    EXPECT_EQ(minutesText(570), "9.5");
}

TEST(AlarmNotice, ClockTimeInLocalTime) {
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", "UTC-2", 1);  // two hours east of UTC
    tzset();
    EXPECT_EQ(clockText(16 * 3600 + 5 * 60 + 59), "18:05");
    if (old) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

}  // namespace
