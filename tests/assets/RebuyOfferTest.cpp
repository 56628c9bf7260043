// The demo's offer to a player out of chips: when it comes and goes, what its buttons do, and
// what the other modules hear of it.

#include <gtest/gtest.h>

#include <string>

#include "support/TableScriptsFixture.h"

namespace {

using luaprobe::runLua;
using luaprobe::valueOf;
using tablescripts::kHand;
using tablescripts::kMe;
using tablescripts::kMySeat;
using tablescripts::kOther;
using tablescripts::kOtherSeat;

// The other seat speaks in each of these states, so what changes between them is the player's
// state, stack and cards.
pb_table_state withMe(player_state state, std::uint64_t stack, bool hasCards = false) {
    return tablescripts::tableState({{kMe, kMySeat, stack, 0, 0, state, hasCards},
                                     {kOther, kOtherSeat, 980, 20, CHECK | BET | FOLD}},
                                    kOtherSeat, 20, 20);
}

// An offer to one player with a timeout of 10. The table id 11 is the one the leaving test finds
// in the log.
pb_sc_sng_rebuy offer(std::uint64_t amount, std::uint64_t rebuyer) {
    pb_sc_sng_rebuy message;
    message.set_table_id(11);
    message.set_hand_id(kHand);
    message.set_amount(amount);
    message.set_currency(0);
    message.set_timeout(10);
    message.add_rebuyers(rebuyer);
    return message;
}

class RebuyOfferTest : public tablescripts::TableScriptsTest {
protected:
    void SetUp() override {
        TableScriptsTest::SetUp();
        // Notes the two commands as another module would hear them. In Lua tostring turns a
        // missing timeout into 'nil' where a plain concatenation would raise an error, and the
        // cases without a server's timeout rely on that.
        runLua(
            "offer__ = require('lua.screens.rebuy_offer') heard__ = {} "
            "App.addListener(function(command, data) "
            "  if command == 'rebuy_offered' then "
            "    heard__[#heard__ + 1] = 'offered ' .. tostring(data.amount) .. ' ' .. tostring(data.timeout) "
            "  elseif command == 'rebuy_closed' then heard__[#heard__ + 1] = 'closed' end end)");
    }
    void TearDown() override {
        runLua("offer__, heard__ = nil, nil");
        TableScriptsTest::TearDown();
    }
    // Empty while the panel is hidden, so one comparison covers both whether it shows and what it
    // says.
    static std::string shown() { return valueOf("offer__.isShown() and offer__.rebuyText() or ''"); }
    static std::string heard() {
        const std::string text = valueOf("table.concat(heard__, '|')");
        // Emptied after reading, so each check sees just the commands since the one before.
        runLua("heard__ = {}");
        return text;
    }
};

TEST_F(RebuyOfferTest, TheServersOfferNamingThePlayerBringsThePanelTillTheyHaveChipsAgain) {
    // The player has chips and cards here, so the panel that follows comes from the server's
    // message and not from an empty stack.
    deliver(withMe(NOT_SPOKE, 1000, true));
    deliverMessage("pb_sc_sng_rebuy", offer(200, kOther));
    EXPECT_EQ(shown(), "") << "an offer to another player";
    deliverMessage("pb_sc_sng_rebuy", offer(1500, kMe));
    EXPECT_EQ(shown(), "Rebuy 1,500");
    EXPECT_TRUE(insideRect("offer__.panel", "require('lua.table_zones').table()"));
    EXPECT_EQ(heard(), "offered 1500 10");
    // An empty stack would bring an offer by itself; as one stands already, no second is
    // announced.
    deliver(withMe(SITTING_OUT, 0));
    EXPECT_EQ(heard(), "") << "one offer while it stands";

    takeSent();
    tapNode("offer__.buttons.rebuy");
    // The second tap finds the request already made and sends nothing more.
    tapNode("offer__.buttons.rebuy");
    EXPECT_EQ(takeSent(), "rebuy:false:false") << "asked for once";
    EXPECT_EQ(shown(), "Rebuy 1,500") << "till the chips come";
    deliver(withMe(SITTING_OUT, 1500));
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(heard(), "closed");
    EXPECT_EQ(game->began, 0) << "the panel took the taps";
}

TEST_F(RebuyOfferTest, ASeatWithoutChipsOutsideAHandOffersTheBuyInItSatDownWith) {
    // The 800 seen here becomes the amount offered once the seat is empty, as no server message
    // names one.
    deliver(withMe(NOT_SPOKE, 800, true));
    deliver(withMe(ALLIN, 0, true));
    EXPECT_EQ(shown(), "") << "all in, still in the hand";
    deliver(withMe(SITTING_OUT, 0));
    EXPECT_EQ(shown(), "Rebuy 800");
    EXPECT_EQ(heard(), "offered 800 nil");
}

TEST_F(RebuyOfferTest, LeavingInsteadGivesTheSeatUpThroughTheSession) {
    deliver(withMe(NOT_SPOKE, 800, true));
    deliver(withMe(SITTING_OUT, 0));
    // Drops the 'offered' entry, so the check after the tap reads the closing alone.
    heard();
    const std::string log = tapNode("offer__.buttons.leave");
    EXPECT_EQ(valueOf("left__"), "1") << log;
    EXPECT_TRUE(tablescripts::contains(log, "rebuy_offer: left table 11")) << log;
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(heard(), "closed");
    EXPECT_EQ(takeSent(), "") << "no rebuy was asked for";
}

TEST_F(RebuyOfferTest, AnOfferOfTheWrongShapeIsReadAsFarAsItGoes) {
    // With 300 chips the seat makes no offer of its own, so the panel at the end has to come from
    // the messages below. The stack of 300 stands in for an amount that cannot be used, and the
    // negative timeout is heard as nil.
    deliver(withMe(NOT_SPOKE, 300, true));
    const char* offers[] = {
        R"({"amount":"lots","timeout":-4,"rebuyers":[7]})",
        R"({"amount":200,"rebuyers":7})",
        R"({"amount":1e300,"rebuyers":[[7],"7",7]})",
    };
    for (const char* message : offers) {
        const std::string log = command("POKER_MESSAGE",
                                        std::string(R"({"name":"pb_sc_sng_rebuy","message":)") + message + "}");
        EXPECT_FALSE(tablescripts::contains(log, "LUA ERROR")) << message << "\n" << log;
    }
    EXPECT_EQ(shown(), "Rebuy 300") << "the amounts that are no chip counts are left out";
    EXPECT_EQ(heard(), "offered 300 nil");
}

}  // namespace
