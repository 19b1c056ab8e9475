#include "timer.h"

#include <cstdint>

namespace {
struct Slot {
    SDL_TimerID id = nullptr;  // our SDL timer; only we remove it
    Uint32 generation = 0;     // bumped by every arm and disarm
    bool pending = false;      // armed and its function not yet run
    Uint32 interval = 0;       // delay asked for by the last arm
    TimerFunction fn = nullptr;
};

Slot gSlots[2];

Slot& slotOf(TimerSlot s) { return gSlots[static_cast<int>(s)]; }

// Runs on SDL's timer thread: only posts the event. It returns the interval
// so that SDL keeps the timer (and its id stays ours to remove); duplicates
// that it may post before the main thread removes it are dropped there.
Uint32 postTimerEvent(Uint32 interval, void* param) {
    const auto bits = reinterpret_cast<std::uintptr_t>(param);
    SDL_Event ev{};
    ev.type = kTimerEvent;
    ev.user.code = static_cast<int>(bits & 1u);
    ev.user.data1 = reinterpret_cast<void*>(bits >> 1);
    SDL_PushEvent(&ev);
    return interval;
}

void removeSdlTimer(Slot& slot) {
    if (slot.id) SDL_RemoveTimer(slot.id);
    slot.id = nullptr;
}
}  // namespace

void armTimer(TimerSlot s, Uint32 ms, TimerFunction fn) {
    Slot& slot = slotOf(s);
    removeSdlTimer(slot);
    ++slot.generation;
    slot.pending = true;
    slot.interval = ms == 0 ? 1 : ms;
    slot.fn = fn;
    const std::uintptr_t param =
        (static_cast<std::uintptr_t>(slot.generation) << 1) | static_cast<std::uintptr_t>(s);
    slot.id = SDL_AddTimer(slot.interval, postTimerEvent, reinterpret_cast<void*>(param));
}

void disarmTimer(TimerSlot s) {
    Slot& slot = slotOf(s);
    removeSdlTimer(slot);
    ++slot.generation;
    slot.pending = false;
}

bool timerPending(TimerSlot s) { return slotOf(s).pending; }

Uint32 timerInterval(TimerSlot s) { return slotOf(s).interval; }

void runTimerEvent(const SDL_Event& ev) {
    if (ev.type != kTimerEvent || (ev.user.code != 0 && ev.user.code != 1)) return;
    Slot& slot = gSlots[ev.user.code];
    const auto generation = static_cast<Uint32>(reinterpret_cast<std::uintptr_t>(ev.user.data1));
    if (!slot.pending || generation != slot.generation) return;  // stale or duplicate
    removeSdlTimer(slot);
    slot.pending = false;
    slot.fn(slot.interval);
}
