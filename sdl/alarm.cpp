// SPDX-License-Identifier: MIT
#include "alarm.h"

#include <SDL.h>
#include <dbus/dbus.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "outtext.h"

namespace {

// ---------------------------------------------------------------- the chime
//
// Three strikes of a small bell, 0.6 s apart. Each strike is an 880 Hz tone
// with a quieter partial at 2.76 times that (the first overtone of a struck
// bar, which gives the bell its colour); it rises within 5 ms and then dies
// away, the partial faster than the tone. The chime lasts 2.2 s and peaks at
// about a third of full scale. 44100 Hz stereo is what both SDL 1.2
// libraries hand to a device unconverted.
constexpr int kRate = 44100;
constexpr double kPitch = 880.0;
constexpr double kPartialRatio = 2.76;
constexpr double kPartialLevel = 0.3;
constexpr double kDecay = 0.22;         // s, tone falls to 1/e
constexpr double kPartialDecay = 0.07;  // s
constexpr double kAttack = 0.005;       // s
constexpr double kStrikes[] = {0.0, 0.6, 1.2};
constexpr double kLength = 2.2;         // s
constexpr double kFadeOut = 0.05;       // s at the end, so that it stops without a click
constexpr double kPeak = 0.33 * 32767;  // the loudest sample
constexpr int kChimeSamples = static_cast<int>(kLength * kRate);

// Written by the audio helper before the device opens, then read only by
// SDL's audio thread. Plain static storage: nothing to destroy at exit while
// that thread may still run, and no page of it is touched before the alarm.
Sint16 gChime[kChimeSamples];
int gPlayed = 0;  // samples handed to the device; the audio thread's own

double chimeAt(int i) {
    constexpr double twoPi = 6.283185307179586;
    const double t = static_cast<double>(i) / kRate;
    double v = 0;
    for (double start : kStrikes) {
        const double s = t - start;
        if (s < 0) continue;
        const double rise = s < kAttack ? s / kAttack : 1.0;
        v += rise *
             (std::exp(-s / kDecay) * std::sin(twoPi * kPitch * s) +
              kPartialLevel * std::exp(-s / kPartialDecay) * std::sin(twoPi * kPitch * kPartialRatio * s));
    }
    const double left = kLength - t;
    return left < kFadeOut ? v * left / kFadeOut : v;
}

void computeChime() {
    // The strikes overlap a little: the sum is scaled so that its loudest
    // sample is kPeak.
    double loudest = 0;
    for (int i = 0; i < kChimeSamples; ++i) loudest = std::fmax(loudest, std::fabs(chimeAt(i)));
    const double gain = loudest > 0 ? kPeak / loudest : 0;
    for (int i = 0; i < kChimeSamples; ++i) gChime[i] = static_cast<Sint16>(std::lround(chimeAt(i) * gain));
}

// The same sample on both channels.
void fillAudio(void*, Uint8* stream, int bytes) {
    auto* out = reinterpret_cast<Sint16*>(stream);
    const int frames = bytes / static_cast<int>(2 * sizeof(Sint16));
    for (int i = 0; i < frames; ++i) {
        const Sint16 v = gPlayed < kChimeSamples ? gChime[gPlayed++] : 0;
        out[2 * i] = out[2 * i + 1] = v;
    }
}

// ALSA writes its complaints (no card, an unknown PCM) to standard error
// through a handler of its own. SDL 1.2.15 links libasound, SDL2 loads it
// when its audio starts; either way this is the same library, so a handler
// set here keeps those lines off the user's terminal. The library stays
// loaded: its handler points into this program.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(quietAlsa);
}

// Plays the chime and closes the device again once it has been heard, so
// that SDL_Quit at exit finds no audio left to close.
void playChime() {
    silenceAlsa();
    computeChime();
    gPlayed = 0;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) return;
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 2048;
    want.callback = fillAudio;
    // With no format handed back, SDL converts to what the device takes.
    if (SDL_OpenAudio(&want, nullptr) == 0) {
        SDL_PauseAudio(0);
        // The chime, and the device's buffer behind it.
        SDL_Delay(static_cast<Uint32>(kLength * 1000) + 300);
        SDL_CloseAudio();
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// ---------------------------------------------------------------- the notification

// Every step waits at most this long.
constexpr int kBusStepMs = 1000;

// Each append reports whether libdbus took the value; a message that lost
// any part of it is not sent.
bool appendHint(DBusMessageIter* hints, const char* key, int type, const void* value) {
    const char signature[2] = {static_cast<char>(type), '\0'};
    DBusMessageIter entry = DBUS_MESSAGE_ITER_INIT_CLOSED, variant = DBUS_MESSAGE_ITER_INIT_CLOSED;
    if (!dbus_message_iter_open_container(hints, DBUS_TYPE_DICT_ENTRY, nullptr, &entry)) return false;
    bool ok = dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    if (ok && dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant)) {
        ok = dbus_message_iter_append_basic(&variant, type, value);
        ok = dbus_message_iter_close_container(&entry, &variant) && ok;
    } else {
        dbus_message_iter_abandon_container_if_open(hints, &entry);
        return false;
    }
    return dbus_message_iter_close_container(hints, &entry) && ok;
}

// libdbus ends the process when it is handed a string that is not valid
// UTF-8, so every text is converted (a Latin-1 language file) and checked
// before it goes in.
bool appendText(DBusMessageIter* args, const std::string& utf8) {
    if (!dbus_validate_utf8(utf8.c_str(), nullptr)) return false;
    const char* text = utf8.c_str();
    return dbus_message_iter_append_basic(args, DBUS_TYPE_STRING, &text);
}

DBusMessage* notifyMessage(const AlarmNotice& notice) {
    DBusMessage* m =
        dbus_message_new_method_call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                     "org.freedesktop.Notifications", "Notify");
    if (!m) return nullptr;
    // Nothing waits for the server's answer, and no server is started for
    // it: a desktop without one simply shows nothing.
    dbus_message_set_no_reply(m, TRUE);
    dbus_message_set_auto_start(m, FALSE);
    const dbus_uint32_t replaces = 0;
    const dbus_int32_t expire = 0;         // never: it stays until the user closes it
    const char* desktopEntry = "kessolo";  // data/kessolo.desktop
    const unsigned char critical = 2;      // kept on screen until dismissed
    const dbus_bool_t quiet = TRUE;        // the chime is our sound
    DBusMessageIter args, actions = DBUS_MESSAGE_ITER_INIT_CLOSED, hints = DBUS_MESSAGE_ITER_INIT_CLOSED;
    dbus_message_iter_init_append(m, &args);
    bool ok = appendText(&args, "Kessolo") &&
              dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces) &&
              appendText(&args, "kessolo")  // the installed icon's name in the hicolor theme
              && appendText(&args, textToUtf8(notice.summary)) && appendText(&args, textToUtf8(notice.body));
    if (ok && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING, &actions))
        ok = dbus_message_iter_close_container(&args, &actions);
    else
        ok = false;
    if (ok && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints)) {
        ok = appendHint(&hints, "desktop-entry", DBUS_TYPE_STRING, &desktopEntry) &&
             appendHint(&hints, "urgency", DBUS_TYPE_BYTE, &critical) &&
             appendHint(&hints, "suppress-sound", DBUS_TYPE_BOOLEAN, &quiet);
        if (ok)
            ok = dbus_message_iter_close_container(&args, &hints);
        else
            dbus_message_iter_abandon_container_if_open(&args, &hints);
    } else {
        ok = false;
    }
    ok = ok && dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &expire);
    if (!ok) {
        dbus_message_unref(m);
        return nullptr;
    }
    return m;
}

void sendNotification(const AlarmNotice& notice) {
    const std::string address = sessionBusAddress();
    if (address.empty()) return;
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_connection_open_private(address.c_str(), &error);
    if (!bus) {
        dbus_error_free(&error);
        return;
    }
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    // The bus takes messages only after Hello; its answer also shows that
    // the authentication went through. Bounded, unlike dbus_bus_register.
    if (DBusMessage* hello = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                          "org.freedesktop.DBus", "Hello")) {
        DBusMessage* welcome = dbus_connection_send_with_reply_and_block(bus, hello, kBusStepMs, &error);
        dbus_message_unref(hello);
        if (welcome) {
            dbus_message_unref(welcome);
            if (DBusMessage* notify = notifyMessage(notice)) {
                dbus_connection_send(bus, notify, nullptr);
                dbus_message_unref(notify);
                // Written out to the bus, which delivers it after we are gone.
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusStepMs);
                while (dbus_connection_get_is_connected(bus) && dbus_connection_has_messages_to_send(bus)) {
                    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                          until - std::chrono::steady_clock::now())
                                          .count();
                    if (left <= 0) break;
                    dbus_connection_read_write(bus, static_cast<int>(left));
                }
            }
        }
    }
    dbus_error_free(&error);
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
}

// ---------------------------------------------------------------- the helpers

std::atomic<bool> gEnabled{true};
std::atomic<bool> gStarted{false};
std::atomic<int> gBusy{0};  // helpers still at work

// Runs `work` on a thread the process never waits for.
template <class Work>
void runOnDetachedThread(Work work) {
    gBusy.fetch_add(1);
    try {
        std::thread([work = std::move(work)]() mutable {
            work();
            gBusy.fetch_sub(1, std::memory_order_release);
        }).detach();
    } catch (const std::system_error&) {
        gBusy.fetch_sub(1);  // no thread: this part of the alarm is left out
    }
}

}  // namespace

std::string sessionBusAddress() {
    std::string usable;
    if (const char* env = std::getenv("DBUS_SESSION_BUS_ADDRESS"); env && *env) {
        const std::string all = env;
        std::size_t from = 0;
        while (from <= all.size()) {
            std::size_t to = all.find(';', from);
            if (to == std::string::npos) to = all.size();
            const std::string entry = all.substr(from, to - from);
            if (!entry.empty() && entry.rfind("autolaunch:", 0) != 0)
                usable += (usable.empty() ? "" : ";") + entry;
            from = to + 1;
        }
        return usable;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return {};
    const std::string path = std::string(runtime) + "/bus";
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != getuid()) return {};
    char* escaped = dbus_address_escape_value(path.c_str());
    if (!escaped) return {};
    usable = std::string("unix:path=") + escaped;
    dbus_free(escaped);
    return usable;
}

std::string fillReadyText(const std::string& pattern, const std::string& clock, const std::string& minutes) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        if (pattern[i] == '%' && (next == '1' || next == '2' || next == '%')) {
            out += next == '1' ? clock : next == '2' ? minutes : std::string("%");
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string clockText(std::time_t when) {
    std::tm local{};
    char text[16] = "";
    if (localtime_r(&when, &local)) std::strftime(text, sizeof text, "%H:%M", &local);
    return text;
}

std::string minutesText(int seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds / 60.0);
    return text;
}

void startAlarmExtras(const AlarmNotice& notice) {
    if (!gEnabled.load() || gStarted.exchange(true)) return;
    runOnDetachedThread(playChime);
    runOnDetachedThread([notice] { sendNotification(notice); });
}

bool alarmExtrasIdle() { return gBusy.load(std::memory_order_acquire) == 0; }

void endProcessAfterAlarm(int status) {
    if (!alarmExtrasIdle()) {
        std::fflush(nullptr);
        _exit(status);
    }
    std::exit(status);
}

void setAlarmExtrasEnabled(bool enabled) { gEnabled.store(enabled); }
