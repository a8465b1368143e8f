/*
 * Checks conversions between Unix time, 100-nanosecond ticks, local time and the stored binary and
 * text forms. The binary form keeps the ticks in the low 62 bits and the kind in the top two; a
 * local time is stored as its UTC ticks, so it depends on the zone in force when it is written and
 * when it is read. Tests of local time therefore set TZ themselves through ScopedTimeZone and do
 * not rely on the machine's zone.
 */
#include "engine/services/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

using engine::DateTime;
using engine::DateTimeKind;

// Sets TZ for the test's life and puts the old one back.
class ScopedTimeZone {
public:
    // Copies the old value into a string, because the pointer from getenv may not survive the
    // setenv that follows.
    explicit ScopedTimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        set(tz);
    }
    // With no earlier TZ the variable is removed, not set to an empty string, which would mean
    // something else. tzset follows in both branches so that the C library takes up the change.
    ~ScopedTimeZone() { old_ ? set(old_->c_str()) : (unsetenv("TZ"), tzset()); }
    static void set(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }

private:
    std::optional<std::string> old_;
};

// 2026-12-25 12:00:00 UTC.
constexpr int64_t kChristmasNoonUnix = 1798200000;
DateTime christmasUtc() {
    return DateTime::utcFromUnixNanos(int64_t{kChristmasNoonUnix} * 1'000'000'000);
}

TEST(DateTime, UnixEpochAndTicks) {
    EXPECT_EQ(DateTime::utcFromUnixNanos(0).ticks, DateTime::kUnixEpochTicks);
    EXPECT_EQ(DateTime::utcFromUnixNanos(150).ticks, DateTime::kUnixEpochTicks + 1);
    // Rounds down, not toward zero: -150 ns is -1.5 ticks and becomes -2, as 150 ns became 1.
    EXPECT_EQ(DateTime::utcFromUnixNanos(-150).ticks, DateTime::kUnixEpochTicks - 2);
}

TEST(DateTime, BinaryFormOfEachKind) {
    // Well below 2^62, so the ticks do not touch the bits that hold the kind.
    const int64_t t = 638'000'000'000'000'000;
    EXPECT_EQ(DateTime::fromTicks(t, DateTimeKind::Unspecified).toBinary(), t);
    EXPECT_EQ(DateTime::fromTicks(t, DateTimeKind::Utc).toBinary(), t | (int64_t{1} << 62));
    for (const int64_t binary : {t, t | (int64_t{1} << 62)}) {
        const DateTime back = DateTime::fromBinary(binary);
        EXPECT_EQ(back.ticks, t);
        EXPECT_EQ(back.toBinary(), binary);
    }
}

TEST(DateTime, LocalIsWrittenAsUtcTicksWithTheTopBitAndIsNegative) {
    ScopedTimeZone tz("EST5");  // UTC-5, no summer time
    const DateTime local = christmasUtc().toLocal();
    EXPECT_EQ(local.kind, DateTimeKind::Local);
    // 12:00 UTC is 07:00 here. POSIX zone strings count hours west of Greenwich, so "EST5" is
    // behind UTC and "JST-9" ahead.
    EXPECT_EQ(local.ticks, christmasUtc().ticks - 5 * 3600 * DateTime::kTicksPerSecond);
    const int64_t binary = local.toBinary();
    EXPECT_LT(binary, 0);
    // Shifted as unsigned so the sign bit is not copied down: the top two bits are 10, which is 2
    // and makes the number negative.
    EXPECT_EQ(static_cast<uint64_t>(binary) >> 62, 2u);
    EXPECT_EQ(static_cast<int64_t>(static_cast<uint64_t>(binary) & ((uint64_t{1} << 62) - 1)),
              christmasUtc().ticks);
    EXPECT_EQ(local.toStoredText(), std::to_string(binary));
    EXPECT_EQ(local.toStoredText().front(), '-');
}

TEST(DateTime, ALocalTimeKeepsItsInstantAcrossATimeZoneChange) {
    std::string stored;
    DateTime writtenLocal;
    {
        // The inner scope ends before the second zone is set, so the text is written under one
        // zone and read under another.
        ScopedTimeZone tz("JST-9");
        writtenLocal = christmasUtc().toLocal();
        stored = writtenLocal.toStoredText();
    }
    ScopedTimeZone tz("PST8PDT");
    const auto binary = DateTime::parseStoredText(stored);
    ASSERT_TRUE(binary);
    const DateTime read = DateTime::fromBinary(*binary);
    EXPECT_EQ(read.kind, DateTimeKind::Local);
    EXPECT_EQ(read.toUtc().ticks, christmasUtc().ticks);
    // Same instant, different wall time: Tokyo is 17 hours ahead of Los Angeles in December.
    EXPECT_DOUBLE_EQ(writtenLocal.secondsSince(read), 17 * 3600.0);
}

TEST(DateTime, LocalTimeAcrossSummerTimeUsesTheRulesOfItsOwnDate) {
    // Summer time runs from the last Sunday of March to the last Sunday of October, so July is two
    // hours ahead and December one, whatever the date on which the test runs.
    ScopedTimeZone tz("CET-1CEST,M3.5.0,M10.5.0/3");
    // 2026-07-01 12:00 UTC is 14:00 in Paris summer time.
    const DateTime july = DateTime::utcFromUnixNanos(int64_t{1782907200} * 1'000'000'000);
    EXPECT_EQ(july.toLocal().ticks - july.ticks, 2 * 3600 * DateTime::kTicksPerSecond);
    EXPECT_EQ(DateTime::fromBinary(july.toLocal().toBinary()).toUtc().ticks, july.ticks);
    EXPECT_EQ(christmasUtc().toLocal().ticks - christmasUtc().ticks,
              1 * 3600 * DateTime::kTicksPerSecond);
}

TEST(DateTime, NegativeUtcTicksOfAnEarlyLocalTimeWrapAndComeBack) {
    ScopedTimeZone tz("JST-9");
    // One hour after the start of the calendar, local, is before it in UTC.
    const DateTime early =
        DateTime::fromTicks(3600 * DateTime::kTicksPerSecond, DateTimeKind::Local);
    // 01:00 on the first day less nine hours is -8 hours, or -288,000,000,000 ticks. That wraps
    // within the low 62 bits, and the kind bits must stay intact for fromBinary to undo it.
    const int64_t binary = early.toBinary();
    EXPECT_EQ(static_cast<uint64_t>(binary) >> 62, 2u);
    const DateTime back = DateTime::fromBinary(binary);
    EXPECT_EQ(back.kind, DateTimeKind::Local);
    EXPECT_EQ(back.ticks, early.ticks);
}

TEST(DateTime, StoredTextParsesOnlySignedDecimals) {
    struct Case {
        const char* text;
        std::optional<int64_t> value;
    };
    // The limits of a 64-bit number parse and one past the top does not. A plus sign, spaces and
    // trailing characters are refused too, so text that is only partly a number never gives a
    // value.
    const Case cases[] = {
        {"0", 0},
        {"-8584000000000000000", -8584000000000000000},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"12abc", std::nullopt},
        {"1e5", std::nullopt},
        {"True", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(DateTime::parseStoredText(c.text), c.value) << c.text;
}

TEST(DateTime, ArithmeticSaturatesAtTheCalendarsEnds) {
    const DateTime now = christmasUtc();
    EXPECT_EQ(now.plusSeconds(12 * 3600).secondsSince(now), 12 * 3600.0);
    // 1e300 seconds is far outside what a 64-bit tick count holds, so the result stops at the last
    // tick, and at 0 the other way. NaN has no direction and leaves the time unchanged.
    EXPECT_EQ(now.plusSeconds(1e300).ticks, DateTime::kMaxTicks);
    EXPECT_EQ(now.plusSeconds(-1e300).ticks, 0);
    EXPECT_EQ(now.plusSeconds(std::nan("")).ticks, now.ticks);
    EXPECT_EQ(DateTime::fromTicks(-5, DateTimeKind::Utc).ticks, 0);
}

}  // namespace
