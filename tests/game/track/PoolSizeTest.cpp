// Pool sizes from the authored patterns: (most cells one pattern asks for a
// kind) × floors + 1, with only the Left, Middle and Right item columns counted.
#include <gtest/gtest.h>

#include "tests/game/track/TrackFixture.h"

using namespace tracktest;

namespace {

// Feeds authored patterns to the track generator and checks how many copies of each template it
// decides to make. A case puts its patterns on a fresh TrackWorld, steps two frames, then compares
// the generator's two size lists with the expected ones, which hold one number per template. A
// second test follows the same order but also reads the per-pattern counts and the maxima behind
// those sizes. The expected numbers rest on the generator's default of four floors.
struct PoolCase {
    const char* what;
    int buildingKinds;
    int itemKinds;
    std::vector<Gen::SetBuilding> buildings;  // empty: the default pattern
    std::vector<Gen::SetItem> items;          // empty: the default pattern
    std::vector<int> buildingCopies;
    std::vector<int> itemCopies;
};
// GoogleTest finds this overload through the namespace of its argument, so it has to stay beside
// PoolCase. Failing cases are then shown by their text instead of raw bytes.
void PrintTo(const PoolCase& c, std::ostream* os) {
    *os << c.what;
}

// Cell value 1 means the first template and 0 asks for nothing. In the first case three 1s over
// both sides give 3 × 4 + 1 = 13 and the single 2 gives 5. In the second, kind 1 appears twice in
// one pattern and six times in the other; only the six count, giving 25.
const PoolCase kPoolCases[] = {
    {"building cells of both sides count",
     2,
     1,
     {buildingPattern({1, 1, 0, 2, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0})},
     {},
     {13, 5},
     {1}},
    {"the pattern asking most sets the pool",
     1,
     2,
     {},
     {itemPattern({{Col::Left, 0, 1}, {Col::Middle, 3, 1}}), itemPattern({{Col::Left, 1, 1},
                                                                          {Col::Left, 2, 1},
                                                                          {Col::Middle, 4, 1},
                                                                          {Col::Right, 5, 1},
                                                                          {Col::Right, 6, 1},
                                                                          {Col::Right, 30, 1},
                                                                          {Col::Middle, 9, 2}})},
     {1},
     {25, 5}},
    {"SubLeft and SubRight cells are not counted",
     1,
     2,
     {},
     {itemPattern(
         {{Col::Left, 0, 1}, {Col::SubLeft, 0, 2}, {Col::SubLeft, 1, 2}, {Col::SubRight, 2, 2}})},
     {1},
     {5, 1}},
    {"a cell of 1.5 matches no kind",
     1,
     2,
     {},
     {itemPattern({{Col::Left, 0, 1.5f}, {Col::Middle, 0, 2, 3}})},
     {1},
     {1, 5}},
    {"a cell naming no template counts nothing",
     2,
     1,
     {buildingPattern({3, 0, 2}, {-1, 2})},
     {},
     {1, 9},
     {1}},
    {"no templates, no pools",
     0,
     0,
     {buildingPattern({1, 2}, {})},
     {itemPattern({{Col::Left, 0, 1}})},
     {},
     {}},
};

}  // namespace

class PoolSizes : public ::testing::TestWithParam<PoolCase> {};

TEST_P(PoolSizes, FollowTheRule) {
    const PoolCase& c = GetParam();
    TrackWorld t(c.buildingKinds, c.itemKinds);
    // Patterns must be in place before the first step, since the sizes are worked out from them
    // during the two frames below.
    if (!c.buildings.empty()) t.gen->patternBuilding = c.buildings;
    if (!c.items.empty()) t.gen->patternItem = c.items;
    t.step(2);
    EXPECT_EQ(t.gen->amountBuildingSpawn, c.buildingCopies) << c.what;
    EXPECT_EQ(t.gen->amountItemSpawn, c.itemCopies) << c.what;
    // One count list per pattern, one count per kind.
    ASSERT_EQ(t.gen->_itemType.size(), t.gen->patternItem.size());
    ASSERT_EQ(t.gen->_buildingType.size(), t.gen->patternBuilding.size());
    for (const auto& counts : t.gen->_itemType)
        EXPECT_EQ(counts.item.size(), static_cast<size_t>(c.itemKinds));
    // The maxima keep an entry for a kind no cell asks for, so their length follows the templates
    // and not the patterns.
    EXPECT_EQ(t.gen->itemTypeMax.item.size(), static_cast<size_t>(c.itemKinds));
    EXPECT_EQ(t.gen->buildTypeMax.item.size(), static_cast<size_t>(c.buildingKinds));
}

INSTANTIATE_TEST_SUITE_P(Cases, PoolSizes, ::testing::ValuesIn(kPoolCases));

TEST(PoolSizes, CountsPerPatternAndMaximaAreKept) {
    TrackWorld t(2, 2);
    t.gen->patternBuilding = {buildingPattern({1, 1, 0, 2}, {1}), buildingPattern({2, 2}, {2, 2})};
    t.gen->patternItem = {
        itemPattern({{Col::Left, 0, 1}, {Col::Right, 0, 1}, {Col::SubRight, 0, 2}}),
        itemPattern({{Col::Middle, 0, 2}})};
    t.step(2);
    EXPECT_EQ(t.gen->_buildingType[0].item, (std::vector<int>{3, 1}));
    EXPECT_EQ(t.gen->_buildingType[1].item, (std::vector<int>{0, 4}));
    // Each maximum is taken per kind, so the 3 comes from the first pattern and the 4 from the
    // second; with four floors they become 13 and 17.
    EXPECT_EQ(t.gen->buildTypeMax.item, (std::vector<int>{3, 4}));
    EXPECT_EQ(t.gen->_itemType[0].item, (std::vector<int>{2, 0}));
    EXPECT_EQ(t.gen->_itemType[1].item, (std::vector<int>{0, 1}));
    EXPECT_EQ(t.gen->itemTypeMax.item, (std::vector<int>{2, 1}));
    EXPECT_EQ(t.gen->amountBuildingSpawn, (std::vector<int>{13, 17}));
    EXPECT_EQ(t.gen->amountItemSpawn, (std::vector<int>{9, 5}));
}
