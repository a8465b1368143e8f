#pragma once
// A clock the player cannot move by changing the device's clock: the free
// loot box waits on it. It counts real time, also while the game is closed.
//
// How: the kernel's boot-time clock (CLOCK_BOOTTIME, which keeps counting
// through suspend) cannot be set by a user. The clock keeps an anchor in the
// preference store: the boot's id, a boot-time reading and the time it
// stood for. Within one boot, now = anchored time + boot time elapsed since
// the anchor, whatever the wall clock says. After a reboot the boot-time
// clock starts again from zero, so the wall clock is taken as it is, but
// never earlier than the last time the clock reported; it then anchors anew.
//
// What it cannot catch: a wall clock set forward while the machine was off
// (or between a reboot and the next launch) moves it forward by as much,
// and an edit of the store itself. docs/clock.md has the cases.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/services/DateTime.h"

namespace engine {

class PrefStore;
class Log;

// Where the clock reads time; tests replace each to move the wall clock or reboot.
struct ClockSources {
    std::function<int64_t()> wallUnixNanos;  // the settable wall clock (UTC)
    std::function<int64_t()> bootNanos;      // time since boot, counting suspend
    std::function<std::string()> bootId;     // changes on every boot
    // CLOCK_REALTIME, CLOCK_BOOTTIME and /proc/sys/kernel/random/boot_id.
    static ClockSources system();
};

class TamperResistantClock {
public:
    // Store keys of the anchor (strings: the store's integers are 32-bit).
    static constexpr const char* kAnchorKey = "clock.anchor";

    TamperResistantClock(PrefStore& store, Log& log, ClockSources sources = ClockSources::system());

    // The current local date-time.
    DateTime now();
    // The current instant in UTC.
    DateTime nowUtc();

private:
    void loadAnchor();
    void saveAnchor();

    PrefStore& store_;
    Log& log_;
    ClockSources sources_;
    bool anchored_ = false;
    std::string bootId_;
    int64_t anchorBootNanos_ = 0;
    int64_t anchorUnixNanos_ = 0;
    // The latest time reported, kept so a reboot with the wall clock set back
    // cannot take the clock below it.
    int64_t lastUnixNanos_ = 0;
    int64_t lastSavedUnixNanos_ = 0;
};

}  // namespace engine

namespace engine {

class World;

// The world's clock, made on first use from its preference store; it lasts
// as long as the world, across scene loads.
TamperResistantClock& clockOf(World& world);
// Makes the world's clock read the given sources (tests move its time).
TamperResistantClock& installClock(World& world, ClockSources sources);

}  // namespace engine
