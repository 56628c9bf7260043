#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "Card.h"

namespace localserver::testing {

// "As Kd 2c" -> three cards; a fixture typo fails loudly rather than testing the wrong hand.
inline std::vector<Card> cards(const std::string& text) {
    std::vector<Card> result;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        Card card;
        if (!parseCard(word, card)) {
            throw std::invalid_argument("not a card: " + word);
        }
        result.push_back(card);
    }
    return result;
}

inline std::string text(const std::vector<Card>& hand) {
    std::string result;
    for (const Card& card : hand) {
        result += (result.empty() ? "" : " ") + cardText(card);
    }
    return result;
}

}  // namespace localserver::testing
