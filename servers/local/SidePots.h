#pragma once

#include <cstdint>
#include <vector>

namespace localserver {

// What one player has put into the middle this hand.
struct Contribution {
    int seat = -1;
    uint64_t amount = 0;
    bool folded = false;
};

struct Pot {
    uint64_t total = 0;
    // Seats that may win the pot (they put in its full level and did not fold), in input order.
    std::vector<int> eligibleSeats;
    // Each contributor's share of this pot, in input order; zero shares are left out.
    std::vector<Contribution> shares;
};

// Splits the hand's contributions into the main pot and side pots, one level per all-in amount.
// Folded players' chips count towards the pots they reached but they are eligible for none.
// Uncalled bets must have been returned to their owners first.
std::vector<Pot> buildPots(const std::vector<Contribution>& contributions);

}  // namespace localserver
