/*
 * Gathers measured figures with their limits in one process-wide list, which both recording calls
 * fill through the same replace-or-append step and the printing call reads, judging each row only
 * then.
 */
#include "bench/Goals.h"

#include <cstdio>
#include <vector>

namespace bench {
namespace {
struct Row {
    std::string what, unit;
    double value, limit;
    bool atLeast = false;
    // Both bounds are inclusive, and a NaN value misses either way.
    bool met() const { return atLeast ? value >= limit : value <= limit; }
};
std::vector<Row>& rows() {
    static std::vector<Row> r;
    return r;
}
}  // namespace

static void record(const Row& row) {
    // The text alone is the key; a repeat overwrites its row in place, so the table keeps the
    // order of first recording.
    for (Row& r : rows())
        if (r.what == row.what) {
            r = row;
            return;
        }
    rows().push_back(row);
}

void recordGoal(const std::string& what, double value, const std::string& unit, double limit) {
    record({what, unit, value, limit, false});
}

void recordGoalAtLeast(const std::string& what, double value, const std::string& unit,
                       double floor) {
    record({what, unit, value, floor, true});
}

void printGoals() {
    if (rows().empty()) return;
    std::printf("\ngoals\n   %-52s %12s   %-14s\n", "measure", "value", "goal");
    for (const Row& r : rows()) {
        char value[32], goal[48];
        // Without a unit the value prints as a whole number, but met() compares it unrounded: 0.4
        // against limit 0 shows "0" and MISSED.
        if (r.unit.empty())
            std::snprintf(value, sizeof value, "%.0f", r.value);
        else
            std::snprintf(value, sizeof value, "%.2f %s", r.value, r.unit.c_str());
        if (r.atLeast)
            std::snprintf(goal, sizeof goal, ">= %g %s", r.limit, r.unit.c_str());
        else if (r.limit == 0)
            std::snprintf(goal, sizeof goal, "0");
        else
            std::snprintf(goal, sizeof goal, "<= %g %s", r.limit, r.unit.c_str());
        std::printf("   %-52s %12s   %-14s %s\n", r.what.c_str(), value, goal,
                    r.met() ? "ok" : "MISSED");
    }
}

}  // namespace bench
