#pragma once

#include "HoldemTable.h"
#include "poker.pb.h"

namespace localserver {

// Builds the protocol messages that describe a table; the table itself knows nothing of them.
class TableMessages {
public:
    static pb_table_desc describe(const HoldemTable& table);
    static pb_table_state state(const HoldemTable& table);
    static pb_pocket_cards pocketCards(const HoldemTable& table, const SeatedPlayer& player);
    static pb_show_hand shownHand(const HoldemTable& table, const ShownHand& hand);
    static pb_sc_dealer_chat dealerChat(const HoldemTable& table, const std::string& text);
};

}  // namespace localserver
