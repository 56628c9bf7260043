/*
 * Ranks poker hands by turning five cards into a category and a list of tie-break ranks. best()
 * tries each five-card subset of its input through evaluateFive() and keeps the one with the
 * greatest strength(). evaluateFive() groups the cards by rank, looks for a straight first and
 * then reads the remaining categories off the group sizes. The helpers share one order, larger
 * groups before higher ranks, so the tie-break ranks and the returned cards line up.
 */
#include "HandEvaluator.h"

#include <algorithm>
#include <stdexcept>

namespace localserver {

namespace {

const char* rankName(int rank, bool plural) {
    static const char* const kSingular[] = {"Two",  "Three", "Four", "Five",  "Six",  "Seven", "Eight",
                                            "Nine", "Ten",   "Jack", "Queen", "King", "Ace"};
    static const char* const kPlural[] = {"Twos",  "Threes", "Fours", "Fives",  "Sixes", "Sevens", "Eights",
                                          "Nines", "Tens",   "Jacks", "Queens", "Kings", "Aces"};
    if (rank < kLowestRank || rank > kAceRank) {
        return "?";
    }
    return plural ? kPlural[rank - kLowestRank] : kSingular[rank - kLowestRank];
}

// Ranks grouped by how often they occur, larger groups first, higher ranks first within a size.
struct RankGroup {
    int rank;
    int count;
};

// Counts the cards by rank, then walks the ranks from the ace down. K-K-4-4-4 first gives kings
// times two, fours times three; the sort below puts the fours in front.
std::vector<RankGroup> groupRanks(const std::array<Card, 5>& cards) {
    std::array<int, kAceRank + 1> counts{};
    for (const Card& card : cards) {
        ++counts[card.rank];
    }
    std::vector<RankGroup> groups;
    for (int rank = kAceRank; rank >= kLowestRank; --rank) {
        if (counts[rank] > 0) {
            groups.push_back({rank, counts[rank]});
        }
    }
    // The sort must be stable: it compares counts alone, and groups of equal size keep the
    // descending rank order of the loop above.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const RankGroup& a, const RankGroup& b) { return a.count > b.count; });
    return groups;
}

// The top card of a straight, 5 for A-2-3-4-5, or 0 when the five distinct ranks are no straight.
int straightTop(const std::vector<RankGroup>& groups) {
    // Fewer than five groups means that a rank repeats, which rules a straight out.
    if (groups.size() != 5) {
        return 0;
    }
    const int high = groups.front().rank;
    const int low = groups.back().rank;
    // Five distinct ranks whose ends lie four apart leave no gap, as in 9-8-7-6-5.
    if (high - low == 4) {
        return high;
    }
    // With an ace on top and a five next, the three distinct ranks below can only be 4, 3 and 2.
    if (high == kAceRank && groups[1].rank == 5) {
        return 5;
    }
    return 0;
}

// The cards in the order of the tie-break: larger groups first, then higher ranks; in a wheel
// the ace goes last.
std::vector<Card> orderedCards(const std::array<Card, 5>& cards, bool wheel) {
    std::array<int, kAceRank + 1> counts{};
    for (const Card& card : cards) {
        ++counts[card.rank];
    }
    auto weight = [&](const Card& card) {
        const int rank = (wheel && card.rank == kAceRank) ? 1 : card.rank;
        // The factor 16 is above every rank, so the count outweighs it: in K-K-4-4-4 a four weighs
        // 3 * 16 + 4 = 52 and a king 2 * 16 + 13 = 45.
        return counts[card.rank] * 16 + rank;
    };
    std::vector<Card> sorted(cards.begin(), cards.end());
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Card& a, const Card& b) { return weight(a) > weight(b); });
    return sorted;
}

}  // namespace

// Packs the category and five ranks into four bits each, category on top. Kings full of fours is
// category 6 with ranks 13, 4, 0, 0, 0, which gives 0x6d4000, so any full house beats any flush.
uint32_t HandValue::strength() const {
    uint32_t value = static_cast<uint32_t>(category);
    for (int rank : tieBreak) {
        value = (value << 4) | static_cast<uint32_t>(rank);
    }
    return value;
}

std::string HandValue::description() const {
    const int first = tieBreak[0];
    const int second = tieBreak[1];
    switch (category) {
        case HandCategory::HighCard: return std::string("High Card, ") + rankName(first, false);
        case HandCategory::Pair: return std::string("Pair of ") + rankName(first, true);
        case HandCategory::TwoPair:
            return std::string("Two Pair, ") + rankName(first, true) + " and " + rankName(second, true);
        case HandCategory::ThreeOfAKind: return std::string("Three of a Kind, ") + rankName(first, true);
        case HandCategory::Straight: return std::string("Straight, ") + rankName(first, false) + " high";
        case HandCategory::Flush: return std::string("Flush, ") + rankName(first, false) + " high";
        case HandCategory::FullHouse:
            return std::string("Full House, ") + rankName(first, true) + " over " + rankName(second, true);
        case HandCategory::FourOfAKind: return std::string("Four of a Kind, ") + rankName(first, true);
        case HandCategory::StraightFlush:
            // A royal flush has no category of its own; it is the straight flush whose top card is
            // the ace.
            return first == kAceRank ? "Royal Flush"
                                     : std::string("Straight Flush, ") + rankName(first, false) + " high";
    }
    return "";
}

const char* HandEvaluator::categoryName(HandCategory category) {
    switch (category) {
        case HandCategory::HighCard: return "High Card";
        case HandCategory::Pair: return "Pair";
        case HandCategory::TwoPair: return "Two Pair";
        case HandCategory::ThreeOfAKind: return "Three of a Kind";
        case HandCategory::Straight: return "Straight";
        case HandCategory::Flush: return "Flush";
        case HandCategory::FullHouse: return "Full House";
        case HandCategory::FourOfAKind: return "Four of a Kind";
        case HandCategory::StraightFlush: return "Straight Flush";
    }
    return "";
}

HandValue HandEvaluator::evaluateFive(const std::array<Card, 5>& cards) {
    const std::vector<RankGroup> groups = groupRanks(cards);
    const bool flush = std::all_of(cards.begin(), cards.end(),
                                   [&](const Card& card) { return card.suit == cards[0].suit; });
    const int top = straightTop(groups);

    HandValue value;
    if (top != 0) {
        value.category = flush ? HandCategory::StraightFlush : HandCategory::Straight;
        // A nine-high straight gives 9, 8, 7, 6, 5 and the wheel 5, 4, 3, 2, 1.
        for (int i = 0; i < 5; ++i) {
            // The wheel counts its ace as the lowest card.
            value.tieBreak[i] = (top == 5 && i == 4) ? 1 : top - i;
        }
        value.cards = orderedCards(cards, top == 5);
        return value;
    }

    size_t slot = 0;
    // Unused slots stay zero: a pair of kings with A-9-4 gives 13, 14, 9, 4, 0. Hands of one
    // category fill the same number of slots, so the zeros never decide.
    for (const RankGroup& group : groups) {
        value.tieBreak[slot++] = group.rank;
    }
    if (flush) {
        value.category = HandCategory::Flush;
    } else if (groups[0].count == 4) {
        // From here the larger patterns are tested first; a full house would otherwise pass for
        // three of a kind, and two pair for a pair.
        value.category = HandCategory::FourOfAKind;
    } else if (groups[0].count == 3 && groups[1].count == 2) {
        value.category = HandCategory::FullHouse;
    } else if (groups[0].count == 3) {
        value.category = HandCategory::ThreeOfAKind;
    } else if (groups[0].count == 2 && groups[1].count == 2) {
        value.category = HandCategory::TwoPair;
    } else if (groups[0].count == 2) {
        value.category = HandCategory::Pair;
    } else {
        value.category = HandCategory::HighCard;
    }
    value.cards = orderedCards(cards, false);
    return value;
}

// Throws std::invalid_argument for fewer than five or more than seven cards.
HandValue HandEvaluator::best(const std::vector<Card>& cards) {
    if (cards.size() < 5 || cards.size() > 7) {
        throw std::invalid_argument("a hand is judged from five to seven cards");
    }
    HandValue best;
    bool found = false;
    const size_t n = cards.size();
    // At most 21 subsets of five: simple and fast enough for a table's showdown.
    for (size_t a = 0; a < n; ++a) {
        for (size_t b = a + 1; b < n; ++b) {
            for (size_t c = b + 1; c < n; ++c) {
                for (size_t d = c + 1; d < n; ++d) {
                    for (size_t e = d + 1; e < n; ++e) {
                        HandValue candidate = evaluateFive({cards[a], cards[b], cards[c], cards[d], cards[e]});
                        // Only a strictly stronger subset replaces the current one, so among
                        // equals the cards given earliest are kept.
                        if (!found || candidate.strength() > best.strength()) {
                            best = std::move(candidate);
                            found = true;
                        }
                    }
                }
            }
        }
    }
    return best;
}

}  // namespace localserver
