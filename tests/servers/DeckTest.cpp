/*
 * Checks that the order of a deck depends on its seed and on how often it was shuffled, by dealing
 * whole decks into lists and comparing them. An empty deck must throw until it is shuffled again.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Deck.h"

namespace localserver {
namespace {

std::vector<std::string> dealAll(Deck& deck) {
    std::vector<std::string> cards;
    while (deck.remaining() > 0) {
        cards.push_back(cardText(deck.deal()));
    }
    return cards;
}

std::vector<std::string> shuffledOrder(uint64_t seed, int shuffles) {
    Deck deck(seed);
    // Nothing is dealt between shuffles, so the result shows the order after the last one.
    for (int i = 0; i < shuffles; ++i) {
        deck.shuffle();
    }
    return dealAll(deck);
}

TEST(DeckTest, ASeedAlwaysGivesTheSameOrderOfAllFiftyTwoCards) {
    const std::vector<std::string> first = shuffledOrder(11, 1);
    EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), 52u) << "every card once";
    EXPECT_EQ(shuffledOrder(11, 1), first);
    EXPECT_NE(shuffledOrder(12, 1), first);
    EXPECT_NE(shuffledOrder(11, 2), first) << "each hand is shuffled anew";
}

TEST(DeckTest, AnExhaustedDeckRefusesToDeal) {
    Deck deck(1);
    deck.shuffle();
    dealAll(deck);
    EXPECT_THROW(deck.deal(), std::logic_error);
    // Shuffling brings back the dealt cards too, making the deck whole again.
    deck.shuffle();
    EXPECT_EQ(deck.remaining(), 52u);
}

}  // namespace
}  // namespace localserver
