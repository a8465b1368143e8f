#pragma once
// Conversions and sums on the numbers the game saves and shows, defined for
// every input: a float from the store or one that grew without bound never
// reaches an undefined conversion, and coin sums never wrap.
#include <climits>

namespace game {

// Toward zero, saturating at the type's ends; NaN is 0.
int truncToInt(float v);
long long truncToWhole(float v);

// A coin balance plus an amount, kept within [0, INT_MAX]: a balance is never
// negative, and banking onto one near the top stops at the top.
int addCoins(int balance, long long amount);

}  // namespace game
