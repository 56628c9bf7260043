-- Banners for what happens at the table: who won a hand, who sat down or left, and the
-- player's own big moments (going all-in, winning the pots). The table's states are compared one
-- with the next to see players come and go.
--
-- A banner is worth reading only while it is true: news of a hand goes when the next hand
-- begins, and nothing covers the player's own turn. While it runs the table's banners are held
-- and come after it (those of a hand that ended meanwhile are dropped); an all-in is news at
-- once or never.

local Banners = require("lua.banners")
local Amounts = require("lua.amounts")
local protocol = require("generated.protocol")

local ALL_IN = protocol.player_state.ALLIN  -- a player with every chip in the pot
local BANNER_SECONDS = 3
local MAX_TEXT_LENGTH = 80
-- The kinds that tell of one hand, and every kind this module shows.
local HAND_KINDS = { "winner", "moment" }
local TABLE_KINDS = { "winner", "moment", "joined", "left" }

local Events = {
    tableId = nil,
    players = nil,       -- id -> name, as of the last table state
    hand = nil,          -- the hand the table plays now
    winnerShownHand = nil,
    ownWinHand = nil,
    allInHand = nil,
    onTurn = false,      -- the player's own turn is running
    held = {},           -- { kind, title, hand } waiting for the turn to end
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

local function isHandKind(kind)
    return kind == "winner" or kind == "moment"
end

-- Shown behind the banners waiting, or kept until the player's turn is over.
local function announce(kind, title)
    if Events.onTurn then
        for _, entry in ipairs(Events.held) do
            if entry.kind == kind then return end
        end
        Events.held[#Events.held + 1] = { kind = kind, title = title, hand = Events.hand }
        log.info(kind .. " banner held for the end of the turn: " .. title)
        return
    end
    Banners.show(kind, title, "", BANNER_SECONDS)
end

local function dropKinds(kinds)
    for _, kind in ipairs(kinds) do Banners.drop(kind) end
end

local function dropHeldOfOtherHands()
    local kept = {}
    for _, entry in ipairs(Events.held) do
        if not isHandKind(entry.kind) or entry.hand == Events.hand then kept[#kept + 1] = entry end
    end
    Events.held = kept
end

-- A new hand makes the last one's winners and moments old news.
local function beginHand(hand)
    if hand == Events.hand then return end
    local ended = Events.hand
    Events.hand = hand
    if ended == nil then return end
    dropKinds(HAND_KINDS)
    dropHeldOfOtherHands()
end

local function announceComings(before, now)
    local me = localPlayerId()
    for id, player in pairs(now) do
        if before[id] == nil and id ~= me then announce("joined", playerName(player) .. " joined the table") end
    end
    for id, name in pairs(before) do
        if now[id] == nil and id ~= me then announce("left", name .. " left the table") end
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
    announce("winner", shortText(text))
end

-- "wins 495 with three of a kind", or without the hand when nobody showed one.
local function winText(win)
    local text = Amounts.text(win.amount)
    if win.handType then text = text .. " with " .. win.handType end
    return text
end

local function announceOwnWin(win)
    if Events.ownWinHand == Events.hand then return end
    Events.ownWinHand = Events.hand
    announce("moment", "You win " .. winText(win))
end

-- The wins of a finished hand by seat, every pot added up: { amount, handType, dealerChat, order }.
local function winsBySeat(state)
    local wins, count = {}, 0
    if type(state.winners) ~= "table" then return wins end
    for _, pot in ipairs(state.winners) do
        if type(pot) == "table" and type(pot.winners) == "table" then
            for _, winner in ipairs(pot.winners) do
                if type(winner) == "table" and type(winner.seat) == "number" then
                    local win = wins[winner.seat]
                    if win == nil then
                        count = count + 1
                        win = { amount = 0, order = count }
                        wins[winner.seat] = win
                    end
                    if type(winner.amount) == "number" and winner.amount > 0 then win.amount = win.amount + winner.amount end
                    if win.handType == nil and type(winner.winning_hand_type) == "string" and winner.winning_hand_type ~= "" then
                        win.handType = shortText(winner.winning_hand_type)
                    end
                    if win.dealerChat == nil and type(winner.dealer_chat) == "string" and winner.dealer_chat ~= "" then
                        win.dealerChat = winner.dealer_chat
                    end
                end
            end
        end
    end
    return wins
end

local function announceWinners(state, players)
    local me = localPlayerId()
    local ordered = {}
    for seat, win in pairs(winsBySeat(state)) do
        win.seat = seat
        ordered[#ordered + 1] = win
    end
    table.sort(ordered, function(a, b) return a.order < b.order end)
    for _, win in ipairs(ordered) do
        local player = playerAtSeat(players, win.seat)
        if player and player.id == me then
            announceOwnWin(win)
        elseif win.dealerChat then
            announceWinner(win.dealerChat)
        elseif player then
            announceWinner(playerName(player) .. " wins " .. winText(win))
        end
    end
end

local function isTableKind(kind)
    for _, tableKind in ipairs(TABLE_KINDS) do
        if kind == tableKind then return true end
    end
    return false
end

-- Shown at once in front of the table's other news. Not shown at all during the player's own
-- turn, nor over a banner of another kind (the connection's state, the welcome): late, it
-- would be wrong.
local function announceOwnAllIn(players)
    local me = players[localPlayerId() or -1]
    if me == nil or me.state ~= ALL_IN or Events.allInHand == Events.hand then return end
    Events.allInHand = Events.hand
    if Events.onTurn then return end
    if Banners.isAnyShown() and not isTableKind(Banners.shownKind()) then
        log.info("all-in not announced: another banner is up")
        return
    end
    Banners.showAtOnce("moment", "You are all-in!", "", BANNER_SECONDS)
end

local function onTableState(state)
    if type(state.table_id) ~= "number" or type(state.hand_id) ~= "number" then return end
    local players = playersOf(state)
    if Events.players and Events.tableId == state.table_id then announceComings(Events.players, players) end
    Events.tableId, Events.players = state.table_id, namesById(players)
    beginHand(idText(state.hand_id))
    announceOwnAllIn(players)
    announceWinners(state, players)
end

-- The dealer names the winner before the table's state does.
local function onDealerChat(chat)
    if type(chat.text) ~= "string" or chat.table_id ~= Events.tableId then return end
    local name = chat.text:match("^(.-) wins ")
    if name == nil then return end
    local mine = Events.players and Events.players[localPlayerId() or -1]
    -- The player's own win gets its own banner from the state, with every pot and the hand.
    if mine ~= nil and mine == shortText(name) then return end
    announceWinner(chat.text)
end

local function startTurn()
    Events.onTurn = true
    dropKinds(TABLE_KINDS)
end

local function endTurn()
    if not Events.onTurn then return end
    Events.onTurn = false
    dropHeldOfOtherHands()
    local held = Events.held
    Events.held = {}
    for _, entry in ipairs(held) do announce(entry.kind, entry.title) end
end

-- A table the player leaves or comes back to starts afresh: its players are not news, nor is
-- anything still to be said about it.
local function forgetTable()
    Events.tableId, Events.players, Events.hand = nil, nil, nil
    Events.held = {}
    dropKinds(TABLE_KINDS)
end

local function onPokerMessage(data)
    if type(data) ~= "table" or type(data.message) ~= "table" then return end
    if data.name == "pb_table_state" then
        onTableState(data.message)
    elseif data.name == "pb_sc_dealer_chat" then
        onDealerChat(data.message)
    end
end

local function onHandStarted(data)
    if type(data) ~= "table" then return end
    local hand = data.hand_id
    if type(hand) == "number" then hand = idText(hand) end
    if type(hand) == "string" and hand:match("^%d+$") then beginHand(hand) end
end

App.addListener(function(command, data)
    if command == "POKER_MESSAGE" then
        onPokerMessage(data)
    elseif command == "hand_started" then
        onHandStarted(data)
    elseif command == "turn_started" then
        startTurn()
    elseif command == "turn_ended" then
        endTurn()
    elseif command == "table_left" or command == "APP_DID_ENTER_BACKGROUND" then
        forgetTable()
    end
end)

-- Loaded again while the app runs: the table and the hand it follows stay.
local function reload(old)
    for _, key in ipairs({ "tableId", "players", "hand", "winnerShownHand", "ownWinHand", "allInHand", "onTurn", "held" }) do
        if old[key] ~= nil then Events[key] = old[key] end
    end
end
Events.reload = reload

log.info("loaded")
return Events
