#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BettingState.h"
#include "Card.h"

namespace localserver {

// The dealer's words for what happens at the table, as every player reads them in the chat.
// Amounts are plain digits; cards are rank then suit ("Ah", "Td").
namespace DealerLines {

// What a player did: "Ann calls 6", "Ann raises to 40", "Ann is all in for 74". `added` is
// what the action put in, `streetTotal` the player's bet on the street after it.
std::string action(const std::string& name, BetAction action, uint64_t added, uint64_t streetTotal, bool allIn);
// "Flop: Ah Kd 3c", "Turn: 9s", "River: 2d": the cards the street dealt.
std::string street(const char* streetName, const std::vector<Card>& cards);
std::string shows(const std::string& name, const std::vector<Card>& cards);

}  // namespace DealerLines

}  // namespace localserver
