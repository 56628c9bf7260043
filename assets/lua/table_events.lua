-- Banners for what happens at the table: who won a hand, who sat down or left, and the
-- player's own big moments (going all-in, winning a pot). The table's states are compared one
-- with the next to see players come and go.

local Banners = require("lua.banners")
local protocol = require("generated.protocol")

local ALL_IN = protocol.player_state.ALLIN  -- a player with every chip in the pot
local BANNER_SECONDS = 3
local MAX_TEXT_LENGTH = 80

local Events = {
    tableId = nil,
    players = nil,       -- id -> name, as of the last table state
    hand = nil,          -- the hand the table plays now
    winnerShownHand = nil,
    ownWinHand = nil,
    allInHand = nil,
}

local log = require("lua.log").named("table_events")

-- Server texts are shown as they come, but never longer than a banner's line.
local function shortText(text)
    if #text > MAX_TEXT_LENGTH then return text:sub(1, MAX_TEXT_LENGTH) .. "..." end
    return text
end

local function idText(value)
    return string.format("%.0f", value)
end

local function playerName(player)
    if type(player.name) == "string" and player.name ~= "" then return shortText(player.name) end
    return "Seat " .. tostring(player.seat)
end

-- The players of a state that say who they are, by id.
local function playersOf(state)
    local players = {}
    if type(state.players) ~= "table" then return players end
    for _, player in ipairs(state.players) do
        if type(player) == "table" and type(player.id) == "number" then players[player.id] = player end
    end
    return players
end

local function localPlayerId()
    return tonumber(LuaBridge:getPlayerID())
end

local function announceComings(before, now)
    local me = localPlayerId()
    for id, player in pairs(now) do
        if before[id] == nil and id ~= me then
            Banners.show("joined", playerName(player) .. " joined the table", "", BANNER_SECONDS)
        end
    end
    for id, name in pairs(before) do
        if now[id] == nil and id ~= me then
            Banners.show("left", name .. " left the table", "", BANNER_SECONDS)
        end
    end
end

local function namesById(players)
    local names = {}
    for id, player in pairs(players) do names[id] = playerName(player) end
    return names
end

local function playerAtSeat(players, seat)
    for _, player in pairs(players) do
        if player.seat == seat then return player end
    end
    return nil
end

local function announceWinner(text)
    if Events.winnerShownHand == Events.hand then return end
    Events.winnerShownHand = Events.hand
    Banners.show("winner", shortText(text), "", BANNER_SECONDS)
end

local function announceOwnWin(amount)
    if Events.ownWinHand == Events.hand then return end
    Events.ownWinHand = Events.hand
    Banners.show("moment", "You win " .. LuaBridge:formatChipAmount(amount) .. "!", "", BANNER_SECONDS)
end

-- Every winner of every pot of a finished hand.
local function eachWinner(state, visit)
    if type(state.winners) ~= "table" then return end
    for _, pot in ipairs(state.winners) do
        if type(pot) == "table" and type(pot.winners) == "table" then
            for _, winner in ipairs(pot.winners) do
                if type(winner) == "table" and type(winner.seat) == "number" then visit(winner) end
            end
        end
    end
end

local function announceWinners(state, players)
    local me = localPlayerId()
    eachWinner(state, function(winner)
        local player = playerAtSeat(players, winner.seat)
        local amount = type(winner.amount) == "number" and winner.amount or 0
        if player and player.id == me then
            announceOwnWin(amount)
        elseif type(winner.dealer_chat) == "string" and winner.dealer_chat ~= "" then
            announceWinner(winner.dealer_chat)
        elseif player then
            announceWinner(playerName(player) .. " wins " .. LuaBridge:formatChipAmount(amount))
        end
    end)
end

local function announceOwnAllIn(players)
    local me = players[localPlayerId() or -1]
    if me == nil or me.state ~= ALL_IN or Events.allInHand == Events.hand then return end
    Events.allInHand = Events.hand
    Banners.show("moment", "You are all-in!", "", BANNER_SECONDS)
end

local function onTableState(state)
    if type(state.table_id) ~= "number" or type(state.hand_id) ~= "number" then return end
    local players = playersOf(state)
    if Events.players and Events.tableId == state.table_id then announceComings(Events.players, players) end
    Events.tableId, Events.players = state.table_id, namesById(players)
    Events.hand = idText(state.hand_id)
    announceOwnAllIn(players)
    announceWinners(state, players)
end

-- The dealer names the winner before the table's state does.
local function onDealerChat(chat)
    if type(chat.text) ~= "string" or chat.table_id ~= Events.tableId then return end
    local name = chat.text:match("^(.-) wins ")
    if name == nil then return end
    local mine = Events.players and Events.players[localPlayerId() or -1]
    -- The player's own win gets its own banner from the state, with the amount.
    if mine ~= nil and mine == shortText(name) then return end
    announceWinner(chat.text)
end

-- A table the player leaves or comes back to starts afresh: its players are not news.
local function forgetTable()
    Events.tableId, Events.players = nil, nil
end

local function onPokerMessage(data)
    if type(data) ~= "table" or type(data.message) ~= "table" then return end
    if data.name == "pb_table_state" then
        onTableState(data.message)
    elseif data.name == "pb_sc_dealer_chat" then
        onDealerChat(data.message)
    end
end

App.addListener(function(command, data)
    if command == "POKER_MESSAGE" then
        onPokerMessage(data)
    elseif command == "table_left" or command == "APP_DID_ENTER_BACKGROUND" then
        forgetTable()
    end
end)

log.info("loaded")
return Events
