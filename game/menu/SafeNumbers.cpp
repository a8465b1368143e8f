#include "game/menu/SafeNumbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

namespace {

template <class I>
I truncSaturated(float f) {
    const double v = f;
    if (std::isnan(v)) return 0;
    // 2^digits is exact in a double, and the first value past the type's top.
    const double limit = std::ldexp(1.0, std::numeric_limits<I>::digits);
    if (v >= limit) return std::numeric_limits<I>::max();
    if (v <= -limit) return std::numeric_limits<I>::min();
    return static_cast<I>(std::trunc(v));
}

}  // namespace

int truncToInt(float v) {
    return truncSaturated<int>(v);
}

long long truncToWhole(float v) {
    return truncSaturated<long long>(v);
}

int addCoins(int balance, long long amount) {
    // Both halves fit a long long with room to spare once the amount is bounded.
    constexpr long long kTop = std::numeric_limits<int>::max();
    const long long sum = static_cast<long long>(balance) + std::clamp(amount, -2 * kTop, 2 * kTop);
    return static_cast<int>(std::clamp(sum, 0LL, kTop));
}

}  // namespace game
