#include "Deck.h"

#include <stdexcept>
#include <utility>

namespace localserver {

Deck::Deck(uint64_t seed) : random_(seed) {
    for (int suit = 0; suit < kSuitCount; ++suit) {
        for (int rank = kLowestRank; rank <= kAceRank; ++rank) {
            cards_.push_back(Card{rank, suit});
        }
    }
}

// Rejection sampling rather than a library distribution, whose algorithm is not fixed by the
// standard: the deck order for a seed must not depend on the C++ library.
uint64_t Deck::nextBelow(uint64_t bound) {
    const uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    uint64_t value;
    do {
        value = random_();
    } while (value >= limit);
    return value % bound;
}

void Deck::shuffle() {
    for (size_t i = cards_.size() - 1; i > 0; --i) {
        std::swap(cards_[i], cards_[nextBelow(i + 1)]);
    }
    top_ = 0;
}

Card Deck::deal() {
    if (top_ >= cards_.size()) {
        // A hold'em hand with at most ten players never needs more than 25 cards.
        throw std::logic_error("deck exhausted");
    }
    return cards_[top_++];
}

}  // namespace localserver
