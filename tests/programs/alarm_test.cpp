// SPDX-License-Identifier: MIT
// The notification at the alarm: its texts (the body pattern filled in; a
// translation is the user's text and must never act as a format), the clock
// time and the minutes, and the bus it goes to.
#include "alarm.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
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

// Sets an environment variable for one scope (unset with nullopt) and puts
// the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(AlarmNotice, BusFromTheEnvironmentWithoutAutolaunch) {
    const struct {
        const char* env;
        const char* address;
    } cases[] = {
        {"unix:path=/run/user/1000/bus", "unix:path=/run/user/1000/bus"},
        {"unix:path=/a;autolaunch:;tcp:host=h,port=1", "unix:path=/a;tcp:host=h,port=1"},
        {"autolaunch:", ""},
        {"autolaunch:scope=x;", ""},
    };
    const ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    for (const auto& c : cases) {
        const ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", c.env);
        EXPECT_EQ(sessionBusAddress(), c.address) << c.env;
    }
}

TEST(AlarmNotice, WithoutAnAddressTheBusSocketOfTheRuntimeDirectory) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("kessolo-alarm-test-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    const ScopedEnv runtime("XDG_RUNTIME_DIR", dir.string());
    EXPECT_EQ(sessionBusAddress(), "") << "no socket there";
    {
        std::FILE* f = std::fopen((dir / "bus").c_str(), "w");  // a plain file is no bus
        ASSERT_TRUE(f);
        std::fclose(f);
    }
    EXPECT_EQ(sessionBusAddress(), "");
    fs::remove(dir / "bus");
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, (dir / "bus").c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(sessionBusAddress(), "unix:path=" + (dir / "bus").string());
    close(fd);
    fs::remove_all(dir);
}

}  // namespace
