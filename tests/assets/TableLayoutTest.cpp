// Where the table screen puts its pieces, measured on the nodes it draws: at every count of
// players from two to nine, with the dealer button and the turn clock at every seat, long names,
// large amounts and a last action on every seat, and at a showdown with every hand shown, no
// piece of one seat overlaps a piece of another, the board and pot, or the table's title; a
// seat's cards, bet and labels stay clear of its avatar and of each other; the dealer button is
// on nothing; and every piece lies inside the table's zone, clear of the banners and the
// bottom band of controls.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "assets/TableScreenFixture.h"

namespace {

using luaprobe::runLua;

// Every visible piece as { owner, kind, x, y, w, h } in world points, and the faults among them.
constexpr const char* kFindFaults = R"(
local s = tableScreen__
local Zones = require('lua.table_zones')
local Layout = require('lua.table_layout')
local pieces = {}
local function add(owner, kind, node)
    if node == nil or not node:isVisible() then return end
    local b = node:boundingBox()
    pieces[#pieces + 1] = { owner = owner, kind = kind, b.origin.x, b.origin.y, b.size.width, b.size.height }
end
for seat = 0, 8 do
    local v = s.seats[seat]
    local owner = 'seat ' .. seat
    for _, kind in ipairs({ 'panel', 'outline', 'name', 'stack', 'betChip', 'amount', 'tag', 'action' }) do
        add(owner, kind, v[kind])
    end
    for i = 1, 2 do add(owner, 'card', v.cards[i]) add(owner, 'card', v.highlights[i]) end
    if v.panel:isVisible() then
        local a, half = v.layout.avatar, Layout.AVATAR_SIZE / 2
        pieces[#pieces + 1] = { owner = owner, kind = 'avatar', a[1] - half, a[2] - half, 2 * half, 2 * half }
    end
end
local speaking = s.model.turn and s.model.turn.seat
if speaking then
    local r = require('lua.seat_clock').rect(s.clock)
    if s.clock.track:isVisible() then
        pieces[#pieces + 1] = { owner = 'seat ' .. speaking, kind = 'clock', r[1], r[2], r[3], r[4] }
    end
end
add('dealer', 'dealer', s.dealer)
add('seat ' .. tostring(s.model.mySeat), 'strength', s.strength)
for i = 1, 5 do add('board', 'card', s.board[i]) add('board', 'card', s.boardHighlights[i]) end
for i = 1, #s.potChips do add('board', 'chip', s.potChips[i]) end
add('board', 'pot', s.potLabel)
add('title', 'title', s.title)

-- Pieces of one seat that may lie on each other: the panel under what it frames, a label on its
-- tag, a seat's two cards and their highlights.
local together = { ['panel avatar'] = true, ['panel name'] = true, ['panel stack'] = true, ['panel tag'] = true,
    ['panel action'] = true, ['panel clock'] = true, ['tag action'] = true, ['card card'] = true, ['chip chip'] = true,
}
local function allowed(a, b)
    if a.owner ~= b.owner then return false end
    return together[a.kind .. ' ' .. b.kind] or together[b.kind .. ' ' .. a.kind] or false
end
local function inside(p, zone)
    return p[1] >= zone[1] and p[2] >= zone[2] and p[1] + p[3] <= zone[1] + zone[3] and p[2] + p[4] <= zone[2] + zone[4]
end
local function describe(p)
    return string.format('%s %s (%.0f,%.0f %.0fx%.0f)', p.owner, p.kind, p[1], p[2], p[3], p[4])
end
local faults = {}
local zone = Zones.table()
for i, a in ipairs(pieces) do
    if not inside(a, zone) then faults[#faults + 1] = describe(a) .. ' leaves the table zone' end
    for j = i + 1, #pieces do
        local b = pieces[j]
        if Zones.overlap(a, b) and not allowed(a, b) then faults[#faults + 1] = describe(a) .. ' on ' .. describe(b) end
    end
end
faults__ = #pieces .. ' pieces' .. (#faults > 0 and (': ' .. table.concat(faults, '; ')) or '')
)";

std::string faults() {
    runLua(kFindFaults);
    return luaprobe::global("faults__");
}

// The pieces were found, and none of them is at fault.
void expectClear(const std::string& found, const std::string& when) {
    EXPECT_EQ(found.find(':'), std::string::npos) << when << ": " << found;
    EXPECT_NE(found.find(" pieces"), std::string::npos) << when;
}

std::string longName(int seat) {
    return "Wilhelmina " + std::to_string(seat) + std::string(36, 'W');
}

// `count` players on seats 0.., the local one on the last; seat `speaking` to speak, the button
// on `button`, and every seat a bet, a big stack and (as the seat before the speaker) a raise.
std::string crowdedState(int count, int speaking, int button, const std::string& extra = "") {
    std::string players;
    for (int seat = 0; seat < count; ++seat) {
        if (seat) players += ",";
        players += "{\"id\":" + std::to_string(seat == count - 1 ? 100001 : 900 + seat) + ",\"name\":\"" +
                   longName(seat) + "\",\"seat\":" + std::to_string(seat) +
                   ",\"stack\":12345678,\"bet\":1234567,\"state\":0,\"has_cards\":true}";
    }
    return "{\"hand_id\":3,\"round_id\":1,\"state\":6,\"players\":[" + players +
           "],\"pots\":[{\"total\":12345678},{\"total\":2345678},{\"total\":345678}],"
           "\"board\":{\"cards\":[{\"rank\":14,\"suit\":3},{\"rank\":10,\"suit\":1},{\"rank\":2,\"suit\":0}]},"
           "\"button\":" +
           std::to_string(button) + ",\"speaking\":" + std::to_string(speaking) +
           ",\"seconds_left\":9,\"last_action\":8" + extra + "}";
}

struct WindowSize {
    float width, height;
};

void PrintTo(const WindowSize& size, std::ostream* out) {
    *out << size.width << "x" << size.height;
}

// The default window and a wider one; the zones of the controls below the table are laid out
// for windows at least as wide as the default.
class TableLayoutTest : public tablescreen::TableScreenFixture, public ::testing::WithParamInterface<WindowSize> {
protected:
    ScopedScreenSize window_{GetParam().width, GetParam().height};
};

INSTANTIATE_TEST_SUITE_P(Windows, TableLayoutTest, ::testing::Values(WindowSize{1136, 640}, WindowSize{1280, 720}),
                         [](const ::testing::TestParamInfo<WindowSize>& info) {
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height));
                         });

TEST_P(TableLayoutTest, NoPieceOverlapsAnotherSeatsTheBoardOrTheBandsAtAnyCountOfPlayers) {
    for (int count = 2; count <= 9; ++count) {
        message("pb_table_desc", R"({"name":"Local table with a long name","small":10000,"big":20000})");
        message("pb_pocket_cards", R"({"hand_id":3,"hand":{"cards":[{"rank":13,"suit":2},{"rank":12,"suit":2}]}})");
        // The turn goes round: each seat raises, the clock and the button visit every seat.
        for (int turn = 0; turn <= count; ++turn) {
            const int speaking = turn % count;
            message("pb_table_state", crowdedState(count, speaking, speaking));
            expectClear(faults(), std::to_string(count) + " players, seat " + std::to_string(speaking) + " to speak");
        }
        EXPECT_EQ(value("s.seats[0].action:isVisible()"), "true") << "every seat shows its raise";
        command("table_left");
    }
}

TEST_P(TableLayoutTest, NoPieceOverlapsAnotherAtAShowdownOfNineWithTheWinningCardsRaised) {
    message("pb_table_desc", R"({"name":"T","small":1,"big":2})");
    message("pb_pocket_cards", R"({"hand_id":3,"hand":{"cards":[{"rank":13,"suit":2},{"rank":12,"suit":2}]}})");
    std::string shows, winners;
    for (int seat = 0; seat < 9; ++seat) {
        if (seat) shows += ",", winners += ",";
        shows += "{\"seat\":" + std::to_string(seat) +
                 ",\"hand\":{\"cards\":[{\"rank\":13,\"suit\":" + std::to_string(seat % 4) +
                 "},{\"rank\":12,\"suit\":" + std::to_string(seat % 4) + "}]}}";
        winners += "{\"seat\":" + std::to_string(seat) +
                   ",\"amount\":1234567,\"winning_cards\":[{\"rank\":13,\"suit\":" + std::to_string(seat % 4) +
                   "},{\"rank\":12,\"suit\":" + std::to_string(seat % 4) +
                   "},{\"rank\":14,\"suit\":3},{\"rank\":10,\"suit\":1},{\"rank\":2,\"suit\":0}]}";
    }
    for (int button = 0; button < 9; ++button) {
        message("pb_table_state",
                crowdedState(9, 4, button, ",\"winners\":[{\"show\":[" + shows + "],\"winners\":[" + winners + "]}]"));
        expectClear(faults(), "showdown, button at seat " + std::to_string(button));
    }
    EXPECT_EQ(value("s.seats[3].action:getString() .. ' ' .. tostring(s.seats[3].highlights[1]:isVisible())"),
              "wins 1,234,567 true");
    EXPECT_EQ(value("s.boardHighlights[1]:isVisible()"), "true");
}

}  // namespace
