/*
 * Picks a bot's action by turning its cards into a strength, adding a little noise and testing the
 * result in a fixed order: raise, check, call, fold. handStrength uses a formula on the two hole
 * cards until three board cards are out, then the category of the best hand.
 */
#include "BotBrain.h"

#include <algorithm>

#include "HandEvaluator.h"

namespace localserver {

namespace {

bool allows(uint32_t legal, BetAction action) {
    return (legal & betActionBit(action)) != 0;
}

// Needs two cards, which handStrength checks first. Aces give 0.95, a pair of twos about 0.61;
// ace-king suited would reach 0.98 and is capped at 0.85.
double preflopStrength(const std::vector<Card>& hole) {
    const int high = std::max(hole[0].rank, hole[1].rank);
    const int low = std::min(hole[0].rank, hole[1].rank);
    if (high == low) {
        return 0.55 + high / 35.0;
    }
    double strength = (high + low) / 30.0;
    if (hole[0].suit == hole[1].suit) {
        strength += 0.05;
    }
    if (high - low == 1) {
        strength += 0.03;
    }
    return std::min(strength, 0.85);
}

}  // namespace

double BotBrain::handStrength(const std::vector<Card>& hole, const std::vector<Card>& board) {
    if (hole.size() != 2) {
        return 0.0;
    }
    if (board.size() < 3) {
        return preflopStrength(hole);
    }
    std::vector<Card> all = hole;
    all.insert(all.end(), board.begin(), board.end());
    const HandValue value = HandEvaluator::best(all);
    static const double kByCategory[] = {0.15, 0.45, 0.65, 0.75, 0.85, 0.88, 0.93, 0.97, 0.99};
    double strength = kByCategory[static_cast<int>(value.category)];
    if (value.category == HandCategory::Pair || value.category == HandCategory::HighCard) {
        strength += value.tieBreak[0] / 100.0;
    }
    return std::min(strength, 1.0);
}

double BotBrain::noise() {
    return std::uniform_real_distribution<double>(-0.08, 0.08)(random_);
}

BotDecision BotBrain::decide(const BotSituation& s) {
    const double strength = handStrength(s.hole, s.board) + noise();
    const bool canRaise = allows(s.legalActions, BetAction::Raise) || allows(s.legalActions, BetAction::Bet);
    const BetAction raiseWord = allows(s.legalActions, BetAction::Bet) ? BetAction::Bet : BetAction::Raise;

    // With a current bet of 20, 20 to call, a pot of 100 and a big blind of 10, the target is 20 +
    // 20 + 50 = 90, then raised to minRaiseTo if lower and finally cut to maxRaiseTo.
    if (canRaise && strength > 0.72) {
        // Somewhere between the minimum and about the pot, never more than the stack.
        const uint64_t target = s.currentBet + s.toCall + std::max<uint64_t>(s.pot / 2, s.bigBlind);
        // A short stack whose chips do not reach the minimum raise goes all in.
        return {raiseWord, std::min(std::max(target, s.minRaiseTo), s.maxRaiseTo)};
    }
    if (allows(s.legalActions, BetAction::Check)) {
        return {BetAction::Check, 0};
    }
    const bool cheap = s.toCall <= 2 * s.bigBlind;
    // Compares the share of the final pot the call would pay with the strength: 50 into 150 is 50
    // / 200 = 0.25, so a strength of 0.3 calls.
    const bool affordable = s.pot > 0 &&
                            static_cast<double>(s.toCall) / static_cast<double>(s.pot + s.toCall) < strength;
    if (allows(s.legalActions, BetAction::Call) && (strength > 0.5 || cheap || affordable)) {
        return {BetAction::Call, 0};
    }
    return {BetAction::Fold, 0};
}

}  // namespace localserver
