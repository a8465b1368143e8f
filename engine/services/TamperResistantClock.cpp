/*
 * Gives a time that never goes below what it last reported, by adding elapsed boot time to a saved
 * anchor. The constructor loads the anchor; nowUtc() either counts on from it or, when the boot
 * differs, takes the wall clock and anchors again. Each call raises lastUnixNanos_, the floor for
 * later ones, and writes it back at intervals. The world owns one clock through a system, which
 * clockOf() creates on demand and installClock() replaces.
 */
#include "engine/services/TamperResistantClock.h"

#include <time.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"

namespace engine {

namespace {

// Limits store writes when the time is read every frame. After a reboot the saved floor can trail
// the last reported time by up to this much.
constexpr int64_t kSaveEveryNanos = 1'000'000'000;

int64_t readClock(clockid_t id) {
    timespec ts{};
    if (clock_gettime(id, &ts) != 0) return 0;
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The whole text must be a number in range: "12x", an empty text and an overflow all fail.
bool parseInt64(std::string_view s, int64_t& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

ClockSources ClockSources::system() {
    return {
        [] { return readClock(CLOCK_REALTIME); },
        [] { return readClock(CLOCK_BOOTTIME); },
        [] {
            std::ifstream in("/proc/sys/kernel/random/boot_id");
            std::string id;
            std::getline(in, id);
            return id;
        },
    };
}

TamperResistantClock::TamperResistantClock(PrefStore& store, Log& log, ClockSources sources)
    : store_(store), log_(log), sources_(std::move(sources)) {
    loadAnchor();
}

// The anchor is one text, so it is written whole or not at all:
// "BOOT_ID BOOT_NANOS UNIX_NANOS LAST_UNIX_NANOS".
void TamperResistantClock::loadAnchor() {
    const std::string text = store_.getString(kAnchorKey, "");
    if (text.empty()) return;
    std::istringstream in(text);
    std::string id, boot, anchor, last, extra;
    in >> id >> boot >> anchor >> last;
    int64_t bootValue = 0, unixValue = 0, lastValue = 0;
    // The stream is tested before the fifth word is tried, since that read is expected to fail on
    // a good anchor.
    if (id.empty() || in.fail() || (in >> extra) || !parseInt64(boot, bootValue) ||
        !parseInt64(anchor, unixValue) || !parseInt64(last, lastValue) || bootValue < 0) {
        log_.write(std::string("clock: the saved anchor \"") + kAnchorKey +
                   "\" is unreadable; starting from the wall clock");
        return;
    }
    bootId_ = id;
    anchorBootNanos_ = bootValue;
    anchorUnixNanos_ = unixValue;
    // The floor is never below the anchor's own time.
    lastUnixNanos_ = std::max(lastValue, unixValue);
    lastSavedUnixNanos_ = lastUnixNanos_;
    anchored_ = true;
}

void TamperResistantClock::saveAnchor() {
    // The boot id must be a non-empty word without spaces, or the text would not split back into
    // four; "-" fills in for a missing one.
    store_.setString(kAnchorKey, bootId_ + " " + std::to_string(anchorBootNanos_) + " " +
                                     std::to_string(anchorUnixNanos_) + " " +
                                     std::to_string(lastUnixNanos_));
    lastSavedUnixNanos_ = lastUnixNanos_;
}

DateTime TamperResistantClock::nowUtc() {
    const int64_t boot = sources_.bootNanos();
    std::string id = sources_.bootId();
    if (id.empty()) id = "-";  // no boot id: every launch counts as the same boot
    // The id alone cannot reveal a reboot when it is "-", but a boot reading below the anchor's
    // does.
    const bool sameBoot = anchored_ && id == bootId_ && boot >= anchorBootNanos_;
    int64_t nowNanos;
    bool reanchored = false;
    if (sameBoot) {
        // Anchored at 1000 s with boot time 50 s, a boot time of 80 s gives 1030 s.
        nowNanos = anchorUnixNanos_ + (boot - anchorBootNanos_);
    } else {
        // First use, or a new boot: the wall clock is all there is, held to
        // what this clock already said.
        nowNanos = std::max(sources_.wallUnixNanos(), lastUnixNanos_);
        // The new anchor holds the limited time: if the wall says 900 s after 1030 s was reported,
        // counting goes on from 1030 s.
        bootId_ = id;
        anchorBootNanos_ = boot;
        anchorUnixNanos_ = nowNanos;
        anchored_ = true;
        reanchored = true;
    }
    nowNanos = std::max(nowNanos, lastUnixNanos_);
    lastUnixNanos_ = nowNanos;
    // Runs after the floor is raised, because saveAnchor() writes it.
    if (reanchored || lastUnixNanos_ - lastSavedUnixNanos_ >= kSaveEveryNanos) saveAnchor();
    return DateTime::utcFromUnixNanos(nowNanos);
}

DateTime TamperResistantClock::now() {
    // Converted only on the way out; the anchor stays in UTC.
    return nowUtc().toLocal();
}

namespace {

class ClockHost final : public System {
public:
    explicit ClockHost(std::unique_ptr<TamperResistantClock> c) : clock(std::move(c)) {}
    std::unique_ptr<TamperResistantClock> clock;
};

}  // namespace

TamperResistantClock& installClock(World& world, ClockSources sources) {
    auto clock =
        std::make_unique<TamperResistantClock>(world.prefs(), world.log(), std::move(sources));
    if (auto* host = world.system<ClockHost>()) {
        // The old clock is destroyed here, so references to it must not be kept across this call.
        host->clock = std::move(clock);
        return *host->clock;
    }
    world.addSystem(std::make_unique<ClockHost>(std::move(clock)));
    return *world.system<ClockHost>()->clock;
}

TamperResistantClock& clockOf(World& world) {
    if (auto* host = world.system<ClockHost>()) return *host->clock;
    return installClock(world, ClockSources::system());
}

}  // namespace engine
