/*
 * Checks the hand evaluator from two sides: what it says about one hand, and how the strengths of
 * two hands compare. Both tables write hands as short text that cards() parses, and the ranking
 * table turns the chosen five back into text, so their order is compared too. Strength is tested
 * only by comparison, which leaves its numeric scale free to change.
 */
#include <gtest/gtest.h>

#include "CardFixtures.h"
#include "HandEvaluator.h"

namespace localserver {
namespace {

using testing::cards;
using testing::text;

// bestFive is order-sensitive: the cards that make the category come first, then the kickers from
// high to low, and cards of equal rank stay in the order they had in hand.
struct RankCase {
    const char* hand;
    HandCategory category;
    const char* bestFive;
    const char* description;
};

void PrintTo(const RankCase& c, std::ostream* out) {
    *out << c.hand;
}

class HandRankingTable : public ::testing::TestWithParam<RankCase> {};

TEST_P(HandRankingTable, FindsTheBestFiveOfSeven) {
    const RankCase& c = GetParam();
    const HandValue value = HandEvaluator::best(cards(c.hand));
    EXPECT_EQ(value.category, c.category) << c.hand;
    EXPECT_EQ(text(value.cards), c.bestFive) << c.hand;
    EXPECT_EQ(value.description(), c.description) << c.hand;
}

// Several rows offer a tempting wrong answer. With three pairs, the fives only supply the kicker
// 5s; with two sets of three, the fours lend two cards to the full house. In 5-4-3-2-A the ace
// counts low and is listed last, and the straight still beats the pair of kings beside it. The
// ace-high straight flush keeps the StraightFlush category and differs only in its description.
INSTANTIATE_TEST_SUITE_P(
    Categories, HandRankingTable,
    ::testing::Values(
        RankCase{"As Kd 9c 7h 5s 3d 2c", HandCategory::HighCard, "As Kd 9c 7h 5s", "High Card, Ace"},
        RankCase{"Qs Qd 9c 7h 5s 3d 2c", HandCategory::Pair, "Qs Qd 9c 7h 5s", "Pair of Queens"},
        RankCase{"Qs Qd 9c 9h 5s 5d 2c", HandCategory::TwoPair, "Qs Qd 9c 9h 5s", "Two Pair, Queens and Nines"},
        RankCase{"7s 7d 7c Ah 5s 3d 2c", HandCategory::ThreeOfAKind, "7s 7d 7c Ah 5s", "Three of a Kind, Sevens"},
        RankCase{"As 2d 3c 4h 5s Kd Kc", HandCategory::Straight, "5s 4h 3c 2d As", "Straight, Five high"},
        RankCase{"9s Td Jc Qh Ks Ad 2c", HandCategory::Straight, "Ad Ks Qh Jc Td", "Straight, Ace high"},
        RankCase{"2h 7h 9h Jh Kh Ah 3c", HandCategory::Flush, "Ah Kh Jh 9h 7h", "Flush, Ace high"},
        RankCase{"Ks Kd Kc 4h 4s 4d 2c", HandCategory::FullHouse, "Ks Kd Kc 4h 4s", "Full House, Kings over Fours"},
        RankCase{"9s 9d 9c 9h Ks 4d 2c", HandCategory::FourOfAKind, "9s 9d 9c 9h Ks", "Four of a Kind, Nines"},
        RankCase{"5d 6d 7d 8d 9d Td 2c", HandCategory::StraightFlush, "Td 9d 8d 7d 6d", "Straight Flush, Ten high"},
        RankCase{"Ah 2h 3h 4h 5h 6c 7c", HandCategory::StraightFlush, "5h 4h 3h 2h Ah", "Straight Flush, Five high"},
        RankCase{"As Ks Qs Js Ts 9s 8s", HandCategory::StraightFlush, "As Ks Qs Js Ts", "Royal Flush"}));

struct CompareCase {
    const char* stronger;
    const char* weaker;
};

void PrintTo(const CompareCase& c, std::ostream* out) {
    *out << c.stronger << " > " << c.weaker;
}

class HandComparison : public ::testing::TestWithParam<CompareCase> {};

TEST_P(HandComparison, OrdersHands) {
    const CompareCase& c = GetParam();
    EXPECT_GT(HandEvaluator::best(cards(c.stronger)).strength(), HandEvaluator::best(cards(c.weaker)).strength())
        << c.stronger << " vs " << c.weaker;
}

// In many rows the weaker hand is ahead somewhere that must not count: queens and jacks have the
// better second pair against kings and twos, and the wheel holds an ace against a six-high
// straight.
INSTANTIATE_TEST_SUITE_P(
    Kickers, HandComparison,
    ::testing::Values(CompareCase{"As Ad Kc 7h 5s", "As Ad Qc 7h 5s"},    // pair, kicker decides
                      CompareCase{"Ks Kd 2c 2h As", "Qs Qd Jc Jh As"},    // two pair, top pair decides
                      CompareCase{"Ks Kd 3c 3h 2s", "Ks Kd 2c 2h As"},    // two pair, second pair before kicker
                      CompareCase{"6s 2d 3c 4h 5s", "As 2d 3c 4h 5s"},    // six-high straight beats the wheel
                      CompareCase{"2s 2d 2c 3h 3s", "Ah Kh Qh Jh 9h"},    // full house beats flush
                      CompareCase{"Ah Kh Qh Jh 9h", "Ad Kd Qd Jd 8d"},    // flush, fifth card decides
                      CompareCase{"3s 3d 3c 3h 2s", "As Ad Ac Kh Ks"}));  // any quads beat a full house

// The board is already an ace-high straight that neither pocket can improve, so strength must
// depend on the best five alone. If unused cards leaked in, 4c 5d would beat 2c 3d and the pot
// would not be split.
TEST(HandEvaluatorTest, TheBoardPlayingIsASplit) {
    const auto board = cards("As Ks Qd Jc Th");
    auto first = board;
    auto second = board;
    first.insert(first.end(), {cards("2c")[0], cards("3d")[0]});
    second.insert(second.end(), {cards("4c")[0], cards("5d")[0]});
    EXPECT_EQ(HandEvaluator::best(first).strength(), HandEvaluator::best(second).strength());
}

// Four cards are one short; the comparison table above shows that exactly five are enough.
TEST(HandEvaluatorTest, RefusesTooFewCards) {
    EXPECT_THROW(HandEvaluator::best(cards("As Kd 9c 7h")), std::invalid_argument);
}

}  // namespace
}  // namespace localserver
