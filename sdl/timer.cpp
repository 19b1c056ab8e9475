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

// Runs on SDL's timer thread: only posts the event. It does not return 0,
// which would let SDL free the timer while we still hold its id (removing
// it later could then hit another timer that reuses the memory); it asks
// for its next run an hour later instead, long after the main thread has
// removed it. A duplicate would be dropped there anyway. When the queue is
// full the event is tried again shortly, so that a tick is never lost.
constexpr Uint32 kLongAfter = 3600u * 1000u;
constexpr Uint32 kRetry = 10;

SDL_Event timerEvent(std::uintptr_t param) {
    SDL_Event ev{};
    ev.type = kTimerEvent;
    ev.user.code = static_cast<int>(param & 1u);
    ev.user.data1 = reinterpret_cast<void*>(param >> 1);
    return ev;
}

Uint32 postTimerEvent(Uint32, void* param) {
    SDL_Event ev = timerEvent(reinterpret_cast<std::uintptr_t>(param));
    return SDL_PushEvent(&ev) == 0 ? kLongAfter : kRetry;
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
    // Due at once: SDL timers cannot fire sooner than about 10 ms, so the
    // event is posted here. A full queue leaves it to a timer after all.
    if (slot.interval <= 1) {
        SDL_Event ev = timerEvent(param);
        if (SDL_PushEvent(&ev) == 0) return;
    }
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
