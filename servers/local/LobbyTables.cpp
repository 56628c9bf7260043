#include "LobbyTables.h"

#include <cstdint>

namespace localserver {

namespace {

// One step of the stakes ladder per table, round again every ten tables: table 1 plays the
// configured blinds, table 10 a thousand times them.
constexpr uint64_t kStakeLadder[] = {1, 2, 5, 10, 25, 50, 100, 200, 500, 1000};
constexpr uint64_t kLadderSteps = sizeof kStakeLadder / sizeof kStakeLadder[0];

}  // namespace

uint64_t LobbyTables::stakeMultiplier(uint64_t tableId) {
    return kStakeLadder[(tableId - 1) % kLadderSteps];
}

std::optional<LobbyTables::Entry> LobbyTables::entry(uint64_t tableId, const TableConfig& configured) {
    if (tableId == 0 || tableId > kCount) return std::nullopt;
    const TableConfig config = configFor(tableId, configured);
    Entry entry;
    entry.tableId = tableId;
    entry.name = "Table " + std::to_string(tableId);
    entry.smallBlind = config.smallBlind;
    entry.bigBlind = config.bigBlind;
    return entry;
}

TableConfig LobbyTables::configFor(uint64_t tableId, const TableConfig& configured) {
    TableConfig config = configured;
    config.tableId = tableId;
    if (tableId == 0 || tableId > kCount) return config;
    const uint64_t multiplier = stakeMultiplier(tableId);
    // Blinds and buy-in keep their order under one multiplier; amounts it would overflow stay
    // as configured.
    if (configured.buyIn > UINT64_MAX / multiplier) return config;
    config.smallBlind = configured.smallBlind * multiplier;
    config.bigBlind = configured.bigBlind * multiplier;
    config.buyIn = configured.buyIn * multiplier;
    return config;
}

}  // namespace localserver
