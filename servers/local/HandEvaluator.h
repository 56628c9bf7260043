#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Card.h"

namespace localserver {

// The categories in ascending strength; the numbers are those of the wire's winning hand type.
enum class HandCategory {
    HighCard = 0,
    Pair = 1,
    TwoPair = 2,
    ThreeOfAKind = 3,
    Straight = 4,
    Flush = 5,
    FullHouse = 6,
    FourOfAKind = 7,
    StraightFlush = 8,
};

struct HandValue {
    HandCategory category = HandCategory::HighCard;
    // The ranks that decide between two hands of the same category, most significant first
    // (for a full house: the trips, then the pair; for a straight: its top card, 5 for the wheel).
    std::array<int, 5> tieBreak{};
    // The five cards that make the hand, in the order of the tie-break.
    std::vector<Card> cards;

    // One number that orders hands: greater is stronger, equal is a split.
    uint32_t strength() const;
    // Names such as "Full House, Kings over Fours" for the dealer's chat.
    std::string description() const;
};

class HandEvaluator {
public:
    // The best five-card hand from five to seven cards.
    static HandValue best(const std::vector<Card>& cards);
    static HandValue evaluateFive(const std::array<Card, 5>& cards);
    static const char* categoryName(HandCategory category);
};

}  // namespace localserver
