/*
 * Builds the chat sentences for table events from names, amounts and card text, keeping no state.
 */
#include "DealerLines.h"

namespace localserver {

namespace {

std::string cardsText(const std::vector<Card>& cards) {
    std::string text;
    for (const Card& card : cards) {
        // The space goes in front of each card but the first, so the list neither starts nor ends
        // with one.
        text += (text.empty() ? "" : " ") + cardText(card);
    }
    return text;
}

}  // namespace

std::string DealerLines::action(const std::string& name, BetAction action, uint64_t added, uint64_t streetTotal,
                                bool allIn) {
    if (action == BetAction::Fold) {
        return name + " folds";
    }
    // Tested before the action's own word, so a call of 50 that brings the street total to 74 with
    // the last chips reads "is all in for 74", not "calls 50".
    if (allIn) {
        return name + " is all in for " + std::to_string(streetTotal);
    }
    switch (action) {
        case BetAction::Check: return name + " checks";
        case BetAction::Call: return name + " calls " + std::to_string(added);
        case BetAction::Bet: return name + " bets " + std::to_string(streetTotal);
        case BetAction::Raise: return name + " raises to " + std::to_string(streetTotal);
        case BetAction::Fold: break;
    }
    return name + " folds";
}

std::string DealerLines::street(const char* streetName, const std::vector<Card>& cards) {
    return std::string(streetName) + ": " + cardsText(cards);
}

std::string DealerLines::shows(const std::string& name, const std::vector<Card>& cards) {
    return name + " shows " + cardsText(cards);
}

}  // namespace localserver
