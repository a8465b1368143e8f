#pragma once
// The goals the headless figures are held to: a benchmark records its figure
// next to its goal, and the runner prints them all in one table once every
// benchmark has run (a figure recorded again replaces the earlier one).
#include <string>

namespace bench {

// `value` must be at most `limit` to meet the goal.
void recordGoal(const std::string& what, double value, const std::string& unit, double limit);
// `value` must be at least `floor` to meet the goal (a rate: frames a second).
void recordGoalAtLeast(const std::string& what, double value, const std::string& unit,
                       double floor);

// The table, after the benchmarks (BenchMain.cpp).
void printGoals();

}  // namespace bench
