// Conversions of saved and shown floats, and coin sums, at and past the ends
// of the integer types; and the balance as DataGame reads it.
#include <climits>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "game/menu/DataGame.h"
#include "game/menu/SafeNumbers.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Casting a float that is out of range to an integer is undefined in C++, so the limits have to be
// checked before the cast. Just below 2^31 floats are 128 apart, which makes 2147483520 the last
// one that fits an int; the next, 2^31 itself, already saturates.
TEST(SafeNumbers, FloatsConvertTowardZeroAndSaturate) {
    struct Case {
        float v;
        int asInt;
        long long asWhole;
    } cases[] = {
        {12.9f, 12, 12},
        {-12.9f, -12, -12},
        {0.5f, 0, 0},
        {-0.0f, 0, 0},
        {2147483520.0f, 2147483520, 2147483520},  // the largest float below 2^31
        {2147483648.0f, INT_MAX, 2147483648LL},   // 2^31, one past the int's top
        {-2147483648.0f, INT_MIN, -2147483648LL},
        {-2147483904.0f, INT_MIN, -2147483904LL},  // the next float below -2^31
        {1e10f, INT_MAX, 10000000000LL},
        {9223371487098961920.0f, INT_MAX, 9223371487098961920LL},  // the largest below 2^63
        {std::ldexp(1.0f, 63), INT_MAX, LLONG_MAX},                // one past the long long's top
        {-std::ldexp(1.0f, 63), INT_MIN, LLONG_MIN},
        {1e30f, INT_MAX, LLONG_MAX},
        {std::numeric_limits<float>::max(), INT_MAX, LLONG_MAX},
        {kInf, INT_MAX, LLONG_MAX},
        {-kInf, INT_MIN, LLONG_MIN},
        {kNaN, 0, 0},
        {-kNaN, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::truncToInt(c.v), c.asInt) << c.v;
        EXPECT_EQ(game::truncToWhole(c.v), c.asWhole) << c.v;
    }
}

// The amount is a long long and may itself sit at the limit, so even a sum in that type could
// overflow: INT_MAX + LLONG_MAX has to give INT_MAX. Sums below zero give 0, as with 100 - 300.
TEST(SafeNumbers, CoinSumsStayWithinZeroAndTheTop) {
    struct Case {
        int balance;
        long long amount;
        int expected;
    } cases[] = {
        {100, 15, 115},
        {INT_MAX - 5, 5, INT_MAX},
        {INT_MAX - 5, 10, INT_MAX},
        {INT_MAX, INT_MAX, INT_MAX},
        {INT_MAX, LLONG_MAX, INT_MAX},
        {0, LLONG_MAX, INT_MAX},
        {100, -30, 70},
        {100, -300, 0},
        {0, LLONG_MIN, 0},
        {INT_MIN, 10, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::addCoins(c.balance, c.amount), c.expected)
            << c.balance << " + " << c.amount;
}

TEST(DataGame, ANegativeSavedBalanceReadsAs0) {
    struct Case {
        int stored;
        int read;
    } cases[] = {{0, 0}, {250, 250}, {INT_MAX, INT_MAX}, {-1, 0}, {INT_MIN, 0}};
    for (const Case& c : cases) {
        // The store and the log are made before the world that points to them, and so outlive it.
        auto prefs = engine::makeMemoryPrefStore();
        engine::Log log;
        log.setSink([](std::string_view) {});
        engine::World w(engine::WorldConfig{1, prefs.get(), nullptr, &log});
        prefs->setInt("Coin", c.stored);
        // Takes no store as an argument; the balance comes from the store of the world made above.
        EXPECT_EQ(game::DataGame::LoadCoin(), c.read) << c.stored;
        // The limit applies on reading only: a stored -1 loads as 0, yet saving -1 puts -1 in the
        // store.
        game::DataGame::SaveCoin(c.stored);
        EXPECT_EQ(prefs->getInt("Coin"), c.stored) << "written as given";
    }
}

}  // namespace
