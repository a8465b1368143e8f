#include "engine/services/DateTime.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>

namespace engine {

namespace {

constexpr uint64_t kKindShift = 62;
constexpr uint64_t kTicksMask = (uint64_t{1} << kKindShift) - 1;
constexpr int64_t kTwoTo62 = int64_t{1} << kKindShift;

int64_t clampTicks(int64_t t) {
    return t < 0 ? 0 : (t > DateTime::kMaxTicks ? DateTime::kMaxTicks : t);
}

int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// The local ticks of a UTC instant, and back, through the C library's rules.
int64_t utcToLocalTicks(int64_t utcTicks) {
    return clampTicks(utcTicks + localOffsetSecondsAtUtc(utcTicks) * DateTime::kTicksPerSecond);
}

int64_t localToUtcTicks(int64_t localTicks) {
    // The offset depends on the instant we are looking for: guess with the
    // local ticks read as UTC, then correct once (enough except inside a
    // transition's skipped or repeated hour, where either answer is fair).
    const int64_t first = localOffsetSecondsAtUtc(localTicks);
    int64_t utc = localTicks - first * DateTime::kTicksPerSecond;
    const int64_t second = localOffsetSecondsAtUtc(clampTicks(utc));
    if (second != first) utc = localTicks - second * DateTime::kTicksPerSecond;
    return utc;
}

}  // namespace

int64_t localOffsetSecondsAtUtc(int64_t utcTicks) {
    const int64_t unixSeconds =
        floorDiv(clampTicks(utcTicks) - DateTime::kUnixEpochTicks, DateTime::kTicksPerSecond);
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return local.tm_gmtoff;
}

DateTime DateTime::fromTicks(int64_t t, DateTimeKind k) {
    return {clampTicks(t), k};
}

DateTime DateTime::utcFromUnixNanos(int64_t unixNanos) {
    return fromTicks(kUnixEpochTicks + floorDiv(unixNanos, 100), DateTimeKind::Utc);
}

DateTime DateTime::toLocal() const {
    if (kind == DateTimeKind::Local) return *this;
    return {utcToLocalTicks(ticks), DateTimeKind::Local};
}

DateTime DateTime::toUtc() const {
    if (kind == DateTimeKind::Utc) return *this;
    return {clampTicks(localToUtcTicks(ticks)), DateTimeKind::Utc};
}

DateTime DateTime::plusSeconds(double seconds) const {
    const double delta = std::round(seconds * kTicksPerSecond);
    if (std::isnan(delta)) return *this;
    const double target = static_cast<double>(ticks) + delta;
    if (target <= 0) return {0, kind};
    if (target >= static_cast<double>(kMaxTicks)) return {kMaxTicks, kind};
    return {clampTicks(ticks + static_cast<int64_t>(delta)), kind};
}

double DateTime::secondsSince(const DateTime& earlier) const {
    return static_cast<double>(ticks - earlier.ticks) / kTicksPerSecond;
}

int64_t DateTime::toBinary() const {
    switch (kind) {
        case DateTimeKind::Utc:
            return static_cast<int64_t>(static_cast<uint64_t>(ticks) | (uint64_t{1} << 62));
        case DateTimeKind::Local: {
            int64_t utc = localToUtcTicks(ticks);
            if (utc < 0) utc += kTwoTo62;
            return static_cast<int64_t>((static_cast<uint64_t>(utc) & kTicksMask) |
                                        (uint64_t{1} << 63));
        }
        case DateTimeKind::Unspecified:
            break;
    }
    return ticks;
}

DateTime DateTime::fromBinary(int64_t binary) {
    const uint64_t bits = static_cast<uint64_t>(binary);
    const auto kindBits = static_cast<unsigned>(bits >> kKindShift);
    int64_t t = static_cast<int64_t>(bits & kTicksMask);
    if (kindBits & 2u) {
        // Local: the field holds UTC ticks, offset into range when they were
        // negative near the start of the calendar.
        if (t > kTwoTo62 - kTicksPerDay) t -= kTwoTo62;
        return {utcToLocalTicks(t), DateTimeKind::Local};
    }
    return fromTicks(t, kindBits == 1 ? DateTimeKind::Utc : DateTimeKind::Unspecified);
}

std::string DateTime::toStoredText() const {
    return std::to_string(toBinary());
}

std::optional<int64_t> DateTime::parseStoredText(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars takes a leading '-' but not '+' or spaces, which is the form we write.
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last) return std::nullopt;
    return value;
}

}  // namespace engine
