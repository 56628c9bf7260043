#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "Card.h"

namespace localserver {

// A 52-card deck dealt from the top. The shuffle is a Fisher-Yates walk driven by a 64-bit
// Mersenne twister, so one seed always gives the same order on every machine.
class Deck {
public:
    explicit Deck(uint64_t seed);

    void shuffle();
    Card deal();
    size_t remaining() const { return cards_.size() - top_; }

private:
    uint64_t nextBelow(uint64_t bound);

    std::mt19937_64 random_;
    std::vector<Card> cards_;
    size_t top_ = 0;
};

}  // namespace localserver
