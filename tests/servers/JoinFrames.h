#pragma once

// Frames of the game protocol that the process tests send and wait for, as the app does.

#include <cstdint>
#include <memory>

#include "LocalServerHarness.h"
#include "poker.pb.h"

namespace localserver::testing {

// The join the app sends for a seat it was given.
inline pb_cs_connect joinMessage(const Guest& guest, uint64_t tableId, uint32_t messageId) {
    pb_cs_connect connect;
    connect.set_player_id(guest.id);
    connect.set_user_name("");
    connect.set_table_id(tableId);
    connect.set_version(31);
    connect.set_message_id(messageId);
    connect.set_auth_token(guest.token);
    return connect;
}

inline std::unique_ptr<pb_sc_response> responseTo(FrameClient& client, uint32_t messageId) {
    return client.waitForType<pb_sc_response>([&](const pb_sc_response& r) { return r.message_id() == messageId; });
}

}  // namespace localserver::testing
