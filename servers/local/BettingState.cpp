/*
 * Runs the betting of one hand over a fixed list of bettors addressed by index. toAct_ holds the
 * index whose turn it is and is empty once nobody has a decision left on the street. Forced bets
 * are posted first, then beginPreflop picks the first player, and each accepted act moves toAct_
 * on. When it is empty, returnUncalledBet has to run before beginStreet, which zeroes the street
 * bets it compares. highBet_ and lastRaise_ carry the price and the raise size from one action to
 * the next.
 */
#include "BettingState.h"

#include <algorithm>

namespace localserver {

const char* betErrorText(BetError error) {
    switch (error) {
        case BetError::None: return "ok";
        case BetError::NotYourTurn: return "it is not this player's turn";
        case BetError::IllegalAction: return "the action is not allowed now";
        case BetError::AmountTooSmall: return "the amount is below the minimum bet or raise";
        case BetError::AmountTooLarge: return "the amount is more than the player's chips";
    }
    return "";
}

BettingState::BettingState(std::vector<Bettor> bettors, uint64_t bigBlind)
    : bettors_(std::move(bettors)), bigBlind_(bigBlind), lastRaise_(bigBlind) {
    for (Bettor& b : bettors_) {
        b.allIn = b.stack == 0 && !b.folded;
    }
}

// Caps the payment at the stack, so the unsigned subtraction can't wrap: asked for 10 with 4 chips
// left, a player pays 4 and is all-in.
void BettingState::pay(Bettor& bettor, uint64_t amount) {
    const uint64_t paid = std::min(amount, bettor.stack);
    bettor.stack -= paid;
    bettor.bet += paid;
    bettor.committed += paid;
    if (bettor.stack == 0) {
        bettor.allIn = true;
    }
}

// Leaves acted false, so a big blind that everyone just calls still gets its turn in needsToAct.
void BettingState::postForced(size_t index, uint64_t amount) {
    Bettor& bettor = bettors_.at(index);
    pay(bettor, amount);
    highBet_ = std::max(highBet_, bettor.bet);
}

void BettingState::beginPreflop(size_t firstToAct) {
    // A short all-in blind does not lower the price of the hand for the others.
    highBet_ = std::max(highBet_, bigBlind_);
    lastRaise_ = bigBlind_;
    toAct_ = nextToActFrom(firstToAct);
}

void BettingState::beginStreet(size_t firstToAct) {
    for (Bettor& b : bettors_) {
        b.bet = 0;
        b.acted = false;
        b.mayRaise = true;
    }
    highBet_ = 0;
    lastRaise_ = bigBlind_;
    toAct_ = nextToActFrom(firstToAct);
}

size_t BettingState::contenders() const {
    return static_cast<size_t>(
        std::count_if(bettors_.begin(), bettors_.end(), [](const Bettor& b) { return !b.folded; }));
}

size_t BettingState::playersAbleToBet() const {
    return static_cast<size_t>(
        std::count_if(bettors_.begin(), bettors_.end(), [](const Bettor& b) { return !b.folded && !b.allIn; }));
}

size_t BettingState::othersAbleToBet(size_t index) const {
    size_t count = 0;
    for (size_t i = 0; i < bettors_.size(); ++i) {
        if (i != index && !bettors_[i].folded && !bettors_[i].allIn) {
            ++count;
        }
    }
    return count;
}

// Owing chips forces a decision even on someone who has acted; with bets level, a player who has
// already acted gets no second turn.
bool BettingState::needsToAct(size_t index) const {
    const Bettor& b = bettors_[index];
    if (b.folded || b.allIn || contenders() < 2) {
        return false;
    }
    if (b.bet < highBet_) {
        return true;
    }
    // With nobody left who could answer a bet, there is nothing to decide.
    return !b.acted && othersAbleToBet(index) > 0;
}

// Walks once round the table, start included, wrapping with the modulo; with no bettors the loop
// doesn't run, so nothing is divided by zero.
std::optional<size_t> BettingState::nextToActFrom(size_t start) const {
    const size_t n = bettors_.size();
    for (size_t step = 0; step < n; ++step) {
        const size_t i = (start + step) % n;
        if (needsToAct(i)) {
            return i;
        }
    }
    return std::nullopt;
}

// After a bet of 10 is raised to 40, lastRaise_ is 30 and the next raise must reach 70.
uint64_t BettingState::minRaiseTo() const {
    return highBet_ == 0 ? bigBlind_ : highBet_ + lastRaise_;
}

uint64_t BettingState::maxRaiseTo(size_t index) const {
    const Bettor& b = bettors_.at(index);
    return b.stack + b.bet;
}

uint64_t BettingState::toCall(size_t index) const {
    const Bettor& b = bettors_.at(index);
    return b.bet >= highBet_ ? 0 : std::min(highBet_ - b.bet, b.stack);
}

uint32_t BettingState::legalActions(size_t index) const {
    if (!toAct_ || *toAct_ != index) {
        return 0;
    }
    const Bettor& b = bettors_[index];
    uint32_t actions = betActionBit(BetAction::Fold);
    actions |= b.bet >= highBet_ ? betActionBit(BetAction::Check) : betActionBit(BetAction::Call);
    if (b.mayRaise && b.stack + b.bet > highBet_ && othersAbleToBet(index) > 0) {
        actions |= highBet_ == 0 ? betActionBit(BetAction::Bet) : betActionBit(BetAction::Raise);
    }
    return actions;
}

BetError BettingState::raiseTo(size_t index, uint64_t amountTo) {
    Bettor& b = bettors_[index];
    const uint32_t legal = legalActions(index);
    if ((legal & (betActionBit(BetAction::Bet) | betActionBit(BetAction::Raise))) == 0) {
        return BetError::IllegalAction;
    }
    const uint64_t allInAmount = b.stack + b.bet;
    if (amountTo > allInAmount) {
        return BetError::AmountTooLarge;
    }
    // Below the minimum, the whole stack is the one amount accepted, provided it beats highBet_.
    if (amountTo <= highBet_ || (amountTo < minRaiseTo() && amountTo != allInAmount)) {
        return BetError::AmountTooSmall;
    }
    // Measured against the old highBet_, so it must come before the update below. With highBet_
    // 100 and lastRaise_ 60, an all-in to 130 adds 30 and is no full raise: players who had acted
    // may call or fold but not raise, and the next minimum is 190.
    const uint64_t raiseSize = amountTo - highBet_;
    const bool fullRaise = raiseSize >= lastRaise_ || (highBet_ == 0 && amountTo >= bigBlind_);
    pay(b, amountTo - b.bet);
    for (size_t i = 0; i < bettors_.size(); ++i) {
        if (i == index) {
            continue;
        }
        Bettor& other = bettors_[i];
        if (fullRaise) {
            // Clearing acted also limits a later short all-in to barring those who made or
            // answered this raise.
            other.acted = false;
            other.mayRaise = true;
        } else if (other.acted) {
            other.mayRaise = false;
        }
    }
    if (fullRaise) {
        lastRaise_ = raiseSize;
    }
    highBet_ = amountTo;
    return BetError::None;
}

// A refused action returns before acted and toAct_ change, so the same player can try again.
BetError BettingState::act(size_t index, BetAction action, uint64_t amountTo) {
    if (!toAct_ || *toAct_ != index) {
        return BetError::NotYourTurn;
    }
    Bettor& b = bettors_[index];
    switch (action) {
        case BetAction::Fold: b.folded = true; break;
        case BetAction::Check:
            if (b.bet < highBet_) {
                return BetError::IllegalAction;
            }
            break;
        case BetAction::Call:
            // Calling when nothing is owed is taken as a check.
            pay(b, toCall(index));
            break;
        case BetAction::Bet:
        case BetAction::Raise: {
            // An all-in that cannot raise (too short, or nobody left to answer it) is a call: the
            // all-in button of the app always works.
            const bool mayRaise = (legalActions(index) &
                                   (betActionBit(BetAction::Bet) | betActionBit(BetAction::Raise))) != 0;
            // With highBet_ 100, a bet of 20 and 60 behind, all-in means 80 and pays the 60 as a
            // call. Where raising is barred, a deeper stack pays what toCall asks, not all its
            // chips.
            if (amountTo == b.stack + b.bet && b.stack > 0 && (amountTo <= highBet_ || !mayRaise)) {
                pay(b, toCall(index));
                break;
            }
            // Bet and raise differ only by whether someone bet before; either word is accepted.
            const BetError error = raiseTo(index, amountTo);
            if (error != BetError::None) {
                return error;
            }
            break;
        }
    }
    b.acted = true;
    toAct_ = nextToActFrom((index + 1) % bettors_.size());
    return BetError::None;
}

// Bets of 100, 60 and 60 give back 40 to the first player; a tie for the top gives back nothing.
// Bets of folded players count as well, since those chips did match part of the top bet.
std::optional<UncalledBet> BettingState::returnUncalledBet() {
    if (bettors_.empty()) {
        return std::nullopt;
    }
    size_t top = 0;
    for (size_t i = 1; i < bettors_.size(); ++i) {
        if (bettors_[i].bet > bettors_[top].bet) {
            top = i;
        }
    }
    uint64_t second = 0;
    for (size_t i = 0; i < bettors_.size(); ++i) {
        if (i != top) {
            second = std::max(second, bettors_[i].bet);
        }
    }
    Bettor& b = bettors_[top];
    if (b.bet <= second) {
        return std::nullopt;
    }
    const uint64_t excess = b.bet - second;
    b.bet -= excess;
    b.committed -= excess;
    b.stack += excess;
    b.allIn = false;
    return UncalledBet{top, excess};
}

}  // namespace localserver
