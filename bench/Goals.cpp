#include "bench/Goals.h"

#include <cstdio>
#include <vector>

namespace bench {
namespace {
struct Row {
    std::string what, unit;
    double value, limit;
};
std::vector<Row>& rows() {
    static std::vector<Row> r;
    return r;
}
}  // namespace

void recordGoal(const std::string& what, double value, const std::string& unit, double limit) {
    for (Row& r : rows())
        if (r.what == what) {
            r = {what, unit, value, limit};
            return;
        }
    rows().push_back({what, unit, value, limit});
}

void printGoals() {
    if (rows().empty()) return;
    std::printf("\nheadless goals\n   %-52s %12s   %-14s\n", "measure", "value", "goal");
    for (const Row& r : rows()) {
        char value[32], goal[48];
        if (r.unit.empty())
            std::snprintf(value, sizeof value, "%.0f", r.value);
        else
            std::snprintf(value, sizeof value, "%.2f %s", r.value, r.unit.c_str());
        if (r.limit == 0)
            std::snprintf(goal, sizeof goal, "0");
        else
            std::snprintf(goal, sizeof goal, "<= %g %s", r.limit, r.unit.c_str());
        std::printf("   %-52s %12s   %-14s %s\n", r.what.c_str(), value, goal,
                    r.value <= r.limit ? "ok" : "MISSED");
    }
}

}  // namespace bench
