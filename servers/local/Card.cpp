/*
 * Converts cards to and from two-character text by using positions in two letter tables, so "Td"
 * is index 8 plus 2, rank 10, and suit 1.
 */
#include "Card.h"

namespace localserver {

namespace {
const char kRankLetters[] = "23456789TJQKA";
const char kSuitLetters[] = "cdhs";
}  // namespace

std::string cardText(const Card& card) {
    if (card.rank < kLowestRank || card.rank > kAceRank || card.suit < 0 || card.suit >= kSuitCount) {
        return "??";
    }
    return std::string{kRankLetters[card.rank - kLowestRank], kSuitLetters[card.suit]};
}

bool parseCard(const std::string& text, Card& card) {
    if (text.size() != 2) {
        return false;
    }
    const std::string ranks(kRankLetters);
    const std::string suits(kSuitLetters);
    const auto rank = ranks.find(text[0]);
    const auto suit = suits.find(text[1]);
    // Matching is case-sensitive, and card is left untouched unless both letters are found.
    if (rank == std::string::npos || suit == std::string::npos) {
        return false;
    }
    card.rank = static_cast<int>(rank) + kLowestRank;
    card.suit = static_cast<int>(suit);
    return true;
}

}  // namespace localserver
