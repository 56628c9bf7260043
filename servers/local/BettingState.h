#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace localserver {

enum class BetAction { Fold = 0, Check = 1, Call = 2, Bet = 3, Raise = 4 };

constexpr uint32_t betActionBit(BetAction action) {
    return 1u << static_cast<uint32_t>(action);
}

enum class BetError {
    None,
    NotYourTurn,
    IllegalAction,
    AmountTooSmall,
    AmountTooLarge,
};

const char* betErrorText(BetError error);

struct Bettor {
    int seat = -1;
    uint64_t stack = 0;      // chips behind
    uint64_t bet = 0;        // put in on the current street
    uint64_t committed = 0;  // put in during the whole hand, the current street included
    bool folded = false;
    bool allIn = false;
    bool acted = false;
    // False once a player has acted and then faced only an all-in smaller than a full raise:
    // such a raise does not reopen the betting for that player.
    bool mayRaise = true;
};

struct UncalledBet {
    size_t index = 0;
    uint64_t amount = 0;
};

// No-limit betting of one hand, street by street. Amounts of bets and raises are the player's
// total for the street ("raise to"), never the increment.
class BettingState {
public:
    BettingState(std::vector<Bettor> bettors, uint64_t bigBlind);

    // Blinds and antes: chips in without counting as the player's action.
    void postForced(size_t index, uint64_t amount);
    // Opens the first street after the blinds; the amount to call is at least the big blind.
    void beginPreflop(size_t firstToAct);
    // Opens a later street: bets start again from zero.
    void beginStreet(size_t firstToAct);

    BetError act(size_t index, BetAction action, uint64_t amountTo);
    uint32_t legalActions(size_t index) const;

    std::optional<size_t> toAct() const { return toAct_; }
    bool streetComplete() const { return !toAct_.has_value(); }
    size_t contenders() const;
    size_t playersAbleToBet() const;

    // Gives back the part of the largest bet that nobody matched; call it when a street ends.
    std::optional<UncalledBet> returnUncalledBet();

    uint64_t highBet() const { return highBet_; }
    uint64_t lastRaise() const { return lastRaise_; }
    uint64_t minRaiseTo() const;
    uint64_t maxRaiseTo(size_t index) const;
    uint64_t toCall(size_t index) const;
    const std::vector<Bettor>& bettors() const { return bettors_; }
    const Bettor& bettor(size_t index) const { return bettors_.at(index); }

private:
    void pay(Bettor& bettor, uint64_t amount);
    bool needsToAct(size_t index) const;
    std::optional<size_t> nextToActFrom(size_t start) const;
    size_t othersAbleToBet(size_t index) const;
    BetError raiseTo(size_t index, uint64_t amountTo);

    std::vector<Bettor> bettors_;
    uint64_t bigBlind_;
    uint64_t highBet_ = 0;
    uint64_t lastRaise_;
    std::optional<size_t> toAct_;
};

}  // namespace localserver
