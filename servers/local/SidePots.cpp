/*
 * Splits a hand's contributions into pots by peeling off one level at a time, the smallest amount
 * left among players who have not folded.
 */
#include "SidePots.h"

#include <algorithm>

namespace localserver {

namespace {

// The smallest amount still owed into pots by a player who is contesting them.
uint64_t nextLevel(const std::vector<Contribution>& remaining) {
    // 0 means that no contesting player has chips left, which ends the loop in buildPots.
    uint64_t level = 0;
    for (const Contribution& c : remaining) {
        if (!c.folded && c.amount > 0 && (level == 0 || c.amount < level)) {
            level = c.amount;
        }
    }
    return level;
}

}  // namespace

std::vector<Pot> buildPots(const std::vector<Contribution>& contributions) {
    std::vector<Contribution> remaining = contributions;
    std::vector<Pot> pots;
    // Amounts of 50, 100 and 100 plus a folded 30 give a first pot of 180 and a second of 100.
    // Each pass uses up at least one contesting player's amount, so the loop ends.
    for (uint64_t level = nextLevel(remaining); level > 0; level = nextLevel(remaining)) {
        Pot pot;
        for (Contribution& c : remaining) {
            const uint64_t share = std::min(c.amount, level);
            if (share == 0) {
                continue;
            }
            c.amount -= share;
            pot.total += share;
            pot.shares.push_back({c.seat, share, c.folded});
            if (!c.folded) {
                pot.eligibleSeats.push_back(c.seat);
            }
        }
        pots.push_back(std::move(pot));
    }
    // Chips of folded players above every contested level go to the last pot, so none vanish.
    for (const Contribution& c : remaining) {
        if (c.amount == 0) {
            continue;
        }
        // Without a contesting player there is no pot yet, so one is made with no eligible seats.
        if (pots.empty()) {
            pots.push_back(Pot{});
        }
        Pot& last = pots.back();
        last.total += c.amount;
        auto share = std::find_if(last.shares.begin(), last.shares.end(),
                                  [&](const Contribution& s) { return s.seat == c.seat; });
        // A seat already in the last pot has its share raised, not listed twice.
        if (share == last.shares.end()) {
            last.shares.push_back({c.seat, c.amount, c.folded});
        } else {
            share->amount += c.amount;
        }
    }
    return pots;
}

}  // namespace localserver
