/*
 * Pins down the parts of the protobuf schema that peers and callers depend on: bare type names,
 * the defaults of absent fields, which fields are required, and the survival of unknown fields.
 * Messages are built or parsed in memory, with no network or shared state, so the tests are
 * independent of each other.
 */
#include <gtest/gtest.h>

#include <string>

#include "base.pb.h"
#include "lobby.pb.h"
#include "poker.pb.h"

namespace {

// Parses without the library's own complaint on standard error.
bool parsesComplete(google::protobuf::Message&& message, const std::string& bytes) {
    // ParsePartialFromString rejects malformed bytes but skips the check for required fields;
    // IsInitialized then makes that check silently.
    return message.ParsePartialFromString(bytes) && message.IsInitialized();
}

TEST(ProtocolSchemaTest, TypeNamesCarryNoPackage) {
    EXPECT_EQ(pb_table_state::descriptor()->full_name(), "pb_table_state");
    EXPECT_EQ(pb_sc_lobby_update::descriptor()->full_name(), "pb_sc_lobby_update");
    EXPECT_EQ(pb_sr_envelope::descriptor()->full_name(), "pb_sr_envelope");
}

TEST(ProtocolSchemaTest, UnsentFieldsReadTheirDefaults) {
    pb_player player;
    // The bytes set field 1 to 1 and nothing else, so the seat must come from the schema.
    ASSERT_TRUE(player.ParseFromString(std::string("\x08\x01", 2)));
    EXPECT_EQ(player.seat(), -1);

    pb_table_desc desc;
    // Empty input is a valid message only as long as the type has no required field.
    ASSERT_TRUE(desc.ParseFromString(""));
    EXPECT_EQ(desc.small(), 1u);
    EXPECT_EQ(desc.big(), 2u);
    EXPECT_EQ(desc.speed(), 10u);
    EXPECT_EQ(desc.time_bank(), 30u);
    EXPECT_EQ(desc.max_sit_out(), 20u);
    EXPECT_EQ(desc.max_sit_out_units(), MINUTES);
    EXPECT_EQ(desc.max_players(), 9u);
    EXPECT_EQ(desc.min_buy(), 100u);
    EXPECT_EQ(desc.max_buy(), 400u);
    EXPECT_EQ(desc.name(), "default");
    EXPECT_EQ(desc.game(), HOLDEM);
    EXPECT_EQ(desc.limit(), NOLIMIT);
    EXPECT_EQ(desc.real(), FUN);
    EXPECT_EQ(desc.tournament(), RING);

    pb_cs_lobby_request request;
    EXPECT_TRUE(request.sort_ascending());
    EXPECT_EQ(request.limit(), 10u);
    EXPECT_TRUE(request.cancel_all_previous());
    EXPECT_TRUE(request.send_filters());
    EXPECT_EQ(pb_cs_action().amount(), 0u);
    EXPECT_EQ(pb_sc_misdealt_hand().reason_code(), UNKNOWN);
}

TEST(ProtocolSchemaTest, RequiredFieldsAreEnforcedOnParse) {
    pb_table_state state;
    state.set_table_id(1);
    state.set_hand_id(2);
    state.set_round_id(3);
    state.set_state_id(4);
    state.set_state(DEAL);
    EXPECT_FALSE(parsesComplete(pb_table_state(), state.SerializePartialAsString()));
    // Presence is what counts: a required field explicitly set to false is still written and
    // satisfies the check.
    state.set_has_dealt(false);
    EXPECT_TRUE(parsesComplete(pb_table_state(), state.SerializeAsString()));

    pb_sc_response response;
    response.set_message_id(9);
    EXPECT_FALSE(parsesComplete(pb_sc_response(), response.SerializePartialAsString()));
}

TEST(ProtocolSchemaTest, UnknownFieldsArePreserved) {
    pb_sc_pong newer;
    newer.set_id(5);
    // Field 99 plays a field from a newer schema. It travels as the tag 99 * 8 = 792 followed by
    // 1234, and has to come out again when the parsed message is serialized.
    newer.mutable_unknown_fields()->AddVarint(99, 1234);
    pb_sc_pong parsed;
    ASSERT_TRUE(parsed.ParseFromString(newer.SerializeAsString()));
    EXPECT_EQ(parsed.id(), 5u);
    EXPECT_EQ(parsed.SerializeAsString(), newer.SerializeAsString());
}

}  // namespace
