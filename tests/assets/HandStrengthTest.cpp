// The best hand of two to seven cards, as the demo names it under the player's cards, through
// the real script state.

#include <gtest/gtest.h>

#include <string>

#include "engine/lua/LuaEngine.h"
#include "engine/platform/FileUtils.h"
#include "support/LuaProbe.h"

namespace {

using luaprobe::luaState;
using luaprobe::runLua;
using luaprobe::valueOf;

class HandStrengthTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedRoot_ = engine::FileUtils::getInstance()->getResourceRoot();
        engine::FileUtils::getInstance()->setResourceRoot(std::string(TAMARACK_SOURCE_DIR) + "/assets");
        height_ = lua_gettop(luaState());
        // cards__("Ah Kd") is a card list (suits c d h s as 0..3); summary__(hand) reads a result as
        // "name|category|ranks of its cards", and adds "|not from the input" when a card of the
        // result was not among the cards given, "|mixed suits" when a flush is not of one suit.
        runLua(R"lua(
            HandStrengthUnderTest = require('lua.hand_strength')
            local RANKS = { T = 10, J = 11, Q = 12, K = 13, A = 14 }
            local SUITS = { c = 0, d = 1, h = 2, s = 3 }
            local LETTERS = { [10] = 'T', [11] = 'J', [12] = 'Q', [13] = 'K', [14] = 'A' }
            function cards__(text)
                local list = {}
                for rank, suit in text:gmatch('(%w)(%l)') do
                    list[#list + 1] = { rank = RANKS[rank] or tonumber(rank), suit = SUITS[suit] }
                end
                return list
            end
            function summary__(text)
                local given = cards__(text)
                local hand = HandStrengthUnderTest.best(given)
                if not hand then return 'none' end
                local ranks, faults, suits = {}, '', {}
                for i, card in ipairs(hand.cards) do
                    ranks[i] = LETTERS[card.rank] or tostring(card.rank)
                    suits[card.suit] = true
                    local found = false
                    for _, g in ipairs(given) do
                        if g.rank == card.rank and g.suit == card.suit then found = true end
                    end
                    if not found then faults = '|not from the input' end
                end
                local suitCount = 0
                for _ in pairs(suits) do suitCount = suitCount + 1 end
                local flushLike = hand.category == HandStrengthUnderTest.FLUSH or
                    hand.category == HandStrengthUnderTest.STRAIGHT_FLUSH
                if flushLike and suitCount ~= 1 then faults = faults .. '|mixed suits' end
                return hand.name .. '|' .. hand.category .. '|' .. table.concat(ranks, ' ') .. faults
            end
        )lua");
    }

    void TearDown() override {
        runLua("HandStrengthUnderTest, cards__, summary__ = nil, nil, nil package.loaded['lua.hand_strength'] = nil");
        EXPECT_EQ(lua_gettop(luaState()), height_);
        engine::FileUtils::getInstance()->setResourceRoot(savedRoot_);
    }

    static std::string summary(const std::string& cards) { return valueOf("summary__('" + cards + "')"); }

    std::string savedRoot_;
    int height_ = 0;
};

TEST_F(HandStrengthTest, NamesTheBestHandAndItsCardsInTheOrderTheyRead) {
    const struct {
        const char* cards;
        const char* expected;
    } cases[] = {
        // Pocket cards alone, and short boards: no straight or flush without five cards.
        {"Ah Kd", "High card, ace|0|A K"},
        {"Kh Kd", "Pair of kings|1|K K"},
        {"Ah Kh Qh Jh", "High card, ace|0|A K Q J"},
        {"Kh 7d Kc 7s", "Two pair, kings and sevens|2|K K 7 7"},
        {"7h 2s 7d 7c", "Three of a kind, sevens|3|7 7 7 2"},
        {"9h 9d 9c 9s", "Four of a kind, nines|7|9 9 9 9"},
        // Kickers: the highest other cards fill the hand.
        {"2c Ah 9s Ad 5d Kc 7h", "Pair of aces|1|A A K 9 7"},
        {"Qs 8d 3h Jc 4c 9h 2d", "High card, queen|0|Q J 9 8 4"},
        {"9h 9d Kc 9c 9s Kd Kh", "Four of a kind, nines|7|9 9 9 9 K"},
        // Two pair out of three pairs: the third pair's card may be the kicker.
        {"Ah Ac 4d 4s 3h 3c Kd", "Two pair, aces and fours|2|A A 4 4 K"},
        {"Ah Ac 4d 4s 3h 3c 2d", "Two pair, aces and fours|2|A A 4 4 3"},
        // Full houses, also out of two trips and out of trips with two pairs.
        {"Kh Kd Kc 2s 2h 9c", "Full house, kings over twos|6|K K K 2 2"},
        {"2s Kh 2h Kd 2d Kc 9c", "Full house, kings over twos|6|K K K 2 2"},
        {"7h 3d 7d Qs 7c Qh 3c", "Full house, sevens over queens|6|7 7 7 Q Q"},
        // Straights: the ace plays high and low, and the wheel is five high.
        {"Ts Jd Qc Kh Ah 2c", "Straight, ace high|4|A K Q J T"},
        {"Ah 2d 3c 4s 5h Kd Kc", "Straight, five high|4|5 4 3 2 A"},
        {"Ah 2d 3c 4s 5h 6d", "Straight, six high|4|6 5 4 3 2"},
        {"9c Td Jd Jh Qs Ks 2h", "Straight, king high|4|K Q J T 9"},
        // A flush beats the straight in the same cards; of six suited cards the top five count.
        {"2h 5h 9h Jh Kh Tc Qd", "Flush, king high|5|K J 9 5 2"},
        {"Ah Kh 9h 7h 4h 2h 3c", "Flush, ace high|5|A K 9 7 4"},
        // Straight flushes beat a higher plain straight and a flush with higher cards.
        {"5s 6s 7s 8s 9s Ah Ad", "Straight flush, nine high|8|9 8 7 6 5"},
        {"4c 5c 6c 7c 8c 9d Th", "Straight flush, eight high|8|8 7 6 5 4"},
        {"Ad 2d 3d 4d 5d 6c Kd", "Straight flush, five high|8|5 4 3 2 A"},
        {"9h Th Jh Qh Kh Ah 2c", "Royal flush|8|A K Q J T"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(summary(c.cards), c.expected) << c.cards;
    }
}

TEST_F(HandStrengthTest, CardsThatAreNoCardsAreSkipped) {
    const struct {
        const char* cards;  // a Lua expression
        const char* expected;
    } cases[] = {
        {"nil", "nil"},
        {"'Ah Kd'", "nil"},
        {"{}", "nil"},
        {"cards__('Ah')", "nil"},
        {"cards__('Ah Ah')", "nil"},  // the same card twice is one card
        {"{ {rank = 1, suit = 0}, {rank = 15, suit = 0}, {rank = 13, suit = 4}, {rank = 13.5, suit = 1}, "
         "{rank = '13', suit = 1}, {rank = 0/0, suit = 1}, {rank = 1/0, suit = 1}, 'Kh', 7, {rank = 13, suit = 2} }",
         "nil"},
        {"{ {rank = 13, suit = 4}, {rank = 13, suit = 1}, {rank = 13, suit = -1}, {rank = 13, suit = 2} }",
         "Pair of kings"},
        // Two pocket cards and a board make at most seven; an eighth card is not part of any hand.
        {"cards__('2h 5h 9h Jh 3c 4d Kc Kh')", "High card, king"},
        {"cards__('2h 5h 9h Jh 3c 4d Kh Kc')", "Flush, king high"},
    };
    for (const auto& c : cases) {
        const std::string expression = std::string("(HandStrengthUnderTest.best(") + c.cards + ") or {}).name";
        EXPECT_EQ(valueOf(expression), c.expected) << c.cards;
    }
}

TEST_F(HandStrengthTest, CompareOrdersHandsByCategoryThenByTheirCardsAndFindsTies) {
    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"Ah Ad Kc 9s 7h", "As Ac Qc 9d 7d", 1},              // the first kicker decides
        {"Ah Ad Kc 9s 7h", "As Ac Kd 9d 6d", 1},              // the last kicker decides
        {"Ah Ad Kc 9s 7h 3c 2c", "As Ac Kd 9d 7d 4c 2d", 0},  // the sixth and seventh cards play no part
        {"Ah 2d 3c 4s 5h", "2c 3d 4h 5s 6c", -1},             // the wheel is the lowest straight
        {"Ah 2d 3c 4s 5h Kd", "As 2c 3d 4h 5c Qs", 0},
        {"2h 5h 9h Jh Kh", "9c Td Jd Qs Ks", 1},
        {"Ah Ac 4d 4s Kd", "As Ad 4c 4h Qd", 1},
        {"Kh Kd Kc 2s 2h", "Qh Qd Qc As Ah", 1},
        {"Ad 2d 3d 4d 5d", "Ah Kh Qh Jh 9h", 1},
        {"Ad 2d 3d 4d 5d", "2c 3c 4c 5c 6c", -1},
        {"Kh Kd", "Ah Qd", 1},
        {"Ah", "2c 3d", -1},  // no hand loses to any hand
        {"Ah", "", 0},
    };
    for (const auto& c : cases) {
        const std::string a = std::string("cards__('") + c.a + "')";
        const std::string b = std::string("cards__('") + c.b + "')";
        const std::string expected = std::to_string(c.expected);
        const std::string reversed = std::to_string(-c.expected);
        EXPECT_EQ(valueOf("HandStrengthUnderTest.compare(" + a + ", " + b + ")"), expected) << c.a << " / " << c.b;
        EXPECT_EQ(valueOf("HandStrengthUnderTest.compare(" + b + ", " + a + ")"), reversed) << c.b << " / " << c.a;
        // Results of best() compare as the cards they were made of.
        EXPECT_EQ(valueOf("HandStrengthUnderTest.compare(HandStrengthUnderTest.best(" + a +
                          "), HandStrengthUnderTest.best(" + b + "))"),
                  expected)
            << c.a << " / " << c.b;
    }
}

}  // namespace
