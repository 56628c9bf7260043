/*
 * Checks how buildPots divides the chips of a hand. Each entry gives a seat, the amount it put in
 * and whether it folded; each pot comes back with its total and the seats that can win it. Amounts
 * of seats still in the hand set the levels, while folded chips only add to the totals.
 */
#include <gtest/gtest.h>

#include "SidePots.h"

namespace localserver {
namespace {

TEST(SidePotsTest, EqualContributionsMakeOnePot) {
    const auto pots = buildPots({{0, 100, false}, {1, 100, false}, {2, 100, false}});
    ASSERT_EQ(pots.size(), 1u);
    EXPECT_EQ(pots[0].total, 300u);
    EXPECT_EQ(pots[0].eligibleSeats, (std::vector<int>{0, 1, 2}));
}

TEST(SidePotsTest, EachAllInAmountOpensASidePot) {
    // Seat 0 all in for 50, seat 1 for 120, seats 2 and 3 put in 300.
    const auto pots = buildPots({{0, 50, false}, {1, 120, false}, {2, 300, false}, {3, 300, false}});
    // The levels are 50, 120 and 300: 4 x 50 = 200, then 3 x 70 = 210, then 2 x 180 = 360.
    ASSERT_EQ(pots.size(), 3u);
    EXPECT_EQ(pots[0].total, 200u);
    EXPECT_EQ(pots[0].eligibleSeats, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(pots[1].total, 210u);
    EXPECT_EQ(pots[1].eligibleSeats, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(pots[2].total, 360u);
    EXPECT_EQ(pots[2].eligibleSeats, (std::vector<int>{2, 3}));
}

TEST(SidePotsTest, FoldedChipsStayInThePotsButTheirOwnerWinsNone) {
    // Seat 1 folded after putting in 80; seat 0 is all in for 30.
    const auto pots = buildPots({{0, 30, false}, {1, 80, true}, {2, 200, false}, {3, 200, false}});
    // The levels are 30 and 200; the folded 80 opens none. The first pot is 4 x 30 = 120, and seat
    // 1's other 50 goes into the second.
    ASSERT_EQ(pots.size(), 2u);
    EXPECT_EQ(pots[0].total, 120u);
    EXPECT_EQ(pots[0].eligibleSeats, (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(pots[1].total, 50u + 170u + 170u);
    EXPECT_EQ(pots[1].eligibleSeats, (std::vector<int>{2, 3}));
    uint64_t total = 0;
    for (const Pot& pot : pots) {
        total += pot.total;
    }
    EXPECT_EQ(total, 510u) << "no chip may vanish";
}

TEST(SidePotsTest, FoldedChipsAboveEveryContestedLevelAreNotLost) {
    const auto pots = buildPots({{0, 20, false}, {1, 60, true}});
    // The only level is 20. Seat 1's 40 chips above it join that pot: 20 + 20 + 40 = 80.
    ASSERT_EQ(pots.size(), 1u);
    EXPECT_EQ(pots[0].total, 80u);
    EXPECT_EQ(pots[0].eligibleSeats, (std::vector<int>{0}));
}

TEST(SidePotsTest, NothingInTheMiddleMakesNoPot) {
    EXPECT_TRUE(buildPots({{0, 0, false}, {1, 0, false}}).empty());
}

}  // namespace
}  // namespace localserver
