#pragma once

#include <cstdint>
#include <string>

namespace localserver {

// Ranks run from 2 to 14 (the ace is 14); suits from 0 to 3 (clubs, diamonds, hearts, spades).
// These are the values the server writes into the rank and suit of a card on the wire.
struct Card {
    int rank = 0;
    int suit = 0;

    bool operator==(const Card& other) const { return rank == other.rank && suit == other.suit; }
    bool operator!=(const Card& other) const { return !(*this == other); }
};

constexpr int kLowestRank = 2;
constexpr int kAceRank = 14;
constexpr int kSuitCount = 4;

// Short text such as "As", "Td" or "2c", for logs and test fixtures.
std::string cardText(const Card& card);
// Parses the short text form; false when the text is not a card.
bool parseCard(const std::string& text, Card& card);

}  // namespace localserver
