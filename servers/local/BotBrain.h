#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "BettingState.h"
#include "Card.h"

namespace localserver {

struct BotSituation {
    std::vector<Card> hole;
    std::vector<Card> board;
    uint32_t legalActions = 0;  // bits of BetAction
    uint64_t toCall = 0;
    uint64_t pot = 0;
    uint64_t minRaiseTo = 0;
    uint64_t maxRaiseTo = 0;
    uint64_t currentBet = 0;
    uint64_t bigBlind = 0;
};

struct BotDecision {
    BetAction action = BetAction::Fold;
    uint64_t amountTo = 0;
};

// A simple, legal player: judges its hand strength roughly and bets, calls or folds with a
// little randomness, always within the rules it is given.
class BotBrain {
public:
    explicit BotBrain(uint64_t seed) : random_(seed) {}

    BotDecision decide(const BotSituation& situation);
    static double handStrength(const std::vector<Card>& hole, const std::vector<Card>& board);

private:
    double noise();

    std::mt19937_64 random_;
};

}  // namespace localserver
