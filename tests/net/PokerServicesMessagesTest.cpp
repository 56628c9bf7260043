// The game server's messages and connection errors as the scripts' command handler receives
// them.
#include "ProtobufJSON.h"
#include "net/PokerClient.h"
#include "net/PokerServicesFixture.h"
#include "protobuf/base.pb.h"
#include "protobuf/poker.pb.h"

namespace servicestest {
namespace {

using PokerServicesMessagesTest = PokerServicesFixture;

// The members come out sorted by name, not in the order they were set: seat precedes table_id
// although table_id was set first. The check is on the exact text, so spacing counts too.
TEST_F(PokerServicesMessagesTest, AChatLineArrivesAsPokerMessageJson) {
    pb_sc_chat chat;
    chat.set_table_id(7);
    chat.set_seat(3);
    chat.set_text("hi");
    services()->pokerClientDidReceiveMessage(services()->getPokerClient(), &chat);
    EXPECT_EQ(scripts_.take(), std::vector<std::string>{
                                   "{\"message\":\"POKER_MESSAGE\", \"data\":{\"message\":{\"seat\":3,\"table_id\":7,"
                                   "\"text\":\"hi\"},\"name\":\"pb_sc_chat\",\"pending_actions\":0}}"});
}

// The text written straight from the message is the one the bridge makes of the JSON value.
TEST_F(PokerServicesMessagesTest, TheTextIsTheBridgesTextOfTheConvertedValue) {
    pb_sc_ping ping;
    // The largest 64-bit unsigned value, which a detour through a double would round.
    ping.set_id(18446744073709551615ull);
    pb_sc_dealer_chat dealer;
    dealer.set_table_id(9);
    // A line break, quotes and a non-ASCII character, so that the two writers must agree on
    // escaping.
    dealer.set_text("Seat 2 wins\nwith \"two pair\" \xE2\x99\xA0");
    pb_table_state state;
    state.set_table_id(9);
    state.set_hand_id(12);
    state.set_round_id(1);
    state.set_state_id(2);
    state.set_state(FLOP);
    state.set_has_dealt(true);
    pb_player* player = state.add_players();
    player->set_id(5);
    player->set_name("P\\5");
    // This player has no name, which makes both writers deal with an unset field beside a set one.
    state.add_players()->set_id(6);
    // Copied before clearing, so the two states differ in nothing but the player list.
    pb_table_state empty = state;
    empty.clear_players();

    const google::protobuf::Message* messages[] = {&ping, &dealer, &state, &empty};
    for (const google::protobuf::Message* message : messages) {
        // The message goes first through the controller and then, converted by hand, through the
        // bridge. Both texts land in the same queue, hence the two entries compared below.
        services()->pokerClientDidReceiveMessage(services()->getPokerClient(), message);
        Json::Value data(Json::objectValue);
        ASSERT_EQ(ProtobufJSON::protobufToJSONVal(*message, data["message"]), 0);
        data["name"] = message->GetDescriptor()->full_name();
        data["pending_actions"] = 0;
        LuaBridge::sharedManager()->callLuaHandleCommandWithJson("POKER_MESSAGE", data);
        const std::vector<std::string> texts = scripts_.take();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0], texts[1]) << message->GetDescriptor()->full_name();
    }
    // Equal texts could still both be wrong, so the two delicate values are also checked
    // literally: the id in full, and an empty list written as [] and not left out.
    services()->pokerClientDidReceiveMessage(services()->getPokerClient(), &ping);
    EXPECT_NE(scripts_.take()[0].find("\"id\":18446744073709551615"), std::string::npos);
    services()->pokerClientDidReceiveMessage(services()->getPokerClient(), &empty);
    EXPECT_NE(scripts_.take()[0].find("\"players\":[]"), std::string::npos);
}

TEST_F(PokerServicesMessagesTest, ConnectionErrorsReachTheScripts) {
    // Error -100 has its own script error, -3, and is not logged. The others, 0 among them, fall
    // to -999 and leave a log line naming the type.
    const struct {
        int errorType;
        const char* data;
        bool logged;
    } cases[] = {
        {-100, "{\"error\":-3,\"error_str\":\"ERR_CONNECTING_SERVER\"}", false},
        {-5, "{\"error\":-999,\"error_str\":\"ERR_UNKNOWN\"}", true},
        {0, "{\"error\":-999,\"error_str\":\"ERR_UNKNOWN\"}", true},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case keeps an earlier case's log line from satisfying this one.
        nettest::LogCapture log;
        services()->pokerClientDidFailWithError(c.errorType);
        EXPECT_EQ(scripts_.take(),
                  std::vector<std::string>{std::string("{\"message\":\"POKER_CONNECTION_ERROR\", \"data\":") + c.data +
                                           "}"});
        EXPECT_EQ(log.text().find("Unknown errorType=" + std::to_string(c.errorType)) != std::string::npos, c.logged);
    }
}

}  // namespace
}  // namespace servicestest
