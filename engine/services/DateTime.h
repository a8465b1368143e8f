#pragma once
// A calendar date-time as the game stores it: a count of 100 ns ticks since
// 0001-01-01 00:00:00 and a kind saying which clock the ticks are read on.
// Its 64-bit binary form is the one kept in the preference store: bits 0-61
// the ticks, bits 62-63 the kind (00 unspecified, 01 UTC, 10 local). A local
// time is written as the UTC ticks of the same instant, so a time-zone change
// between writing and reading keeps the instant; it is read back through the
// current time-zone rules (the TZ environment, as the C library sees it).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class DateTimeKind : uint8_t { Unspecified = 0, Utc = 1, Local = 2 };

struct DateTime {
    static constexpr int64_t kTicksPerSecond = 10'000'000;
    static constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
    // 9999-12-31 23:59:59.9999999, the last representable tick.
    static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;
    // 1970-01-01 00:00:00.
    static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

    int64_t ticks = 0;
    DateTimeKind kind = DateTimeKind::Unspecified;

    // Clamped to the representable range rather than wrapping.
    static DateTime fromTicks(int64_t ticks, DateTimeKind kind);
    static DateTime utcFromUnixNanos(int64_t unixNanos);

    // The same instant on the other clock (unspecified counts as local when made
    // UTC and as UTC when made local, as the usual date-time libraries do).
    DateTime toLocal() const;
    DateTime toUtc() const;

    // Keeps the kind; the ticks saturate at the range's ends.
    DateTime plusSeconds(double seconds) const;
    // this - earlier, in seconds with fractions; kinds are not converted.
    double secondsSince(const DateTime& earlier) const;

    int64_t toBinary() const;
    static DateTime fromBinary(int64_t binary);

    // The binary form as the store keeps it: signed decimal text.
    std::string toStoredText() const;
    // Parses a signed decimal 64-bit integer (optional '-', digits, nothing
    // else); nullopt for any other text or a value out of range.
    static std::optional<int64_t> parseStoredText(std::string_view text);

    bool operator==(const DateTime&) const = default;
};

// Offset of local time from UTC, in seconds, at a UTC instant, under the
// current time-zone rules.
int64_t localOffsetSecondsAtUtc(int64_t utcTicks);

}  // namespace engine
