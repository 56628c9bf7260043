#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "HoldemTable.h"

namespace localserver {

// The tables the lobby offers: ids 1 to kCount, each at stakes of its own. The game server
// opens one of them at those stakes when a player first asks for it; any other id (play-now
// beyond the lobby's tables, a test's own table) keeps the server's configured blinds.
class LobbyTables {
public:
    static constexpr uint64_t kCount = 36;

    struct Entry {
        uint64_t tableId = 0;
        std::string name;
        uint64_t smallBlind = 0;
        uint64_t bigBlind = 0;
    };

    // The lobby's entry for the id, its stakes scaled from the configured table; empty for
    // an id outside the lobby.
    static std::optional<Entry> entry(uint64_t tableId, const TableConfig& configured);
    // The table as the server opens it: blinds and buy-in scaled alike for a lobby table.
    static TableConfig configFor(uint64_t tableId, const TableConfig& configured);

private:
    static uint64_t stakeMultiplier(uint64_t tableId);
};

}  // namespace localserver
