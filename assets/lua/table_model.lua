-- What the table screen shows, folded out of the server's messages into plain tables: nine
-- seats, the board, the pots, the button, the hand and its winners, each seat's last action in
-- the betting round and the speaking seat's turn clock. Nothing here draws.
--
-- Time is what the caller passes as `now` (seconds of the engine's scheduler), never the wall
-- clock, so a replayed session counts the same turns down the same way.
--
-- Every member of a message comes from the server, so each is checked for its kind and range
-- before it is used; a member of the wrong kind, or one that is missing, is skipped.

local protocol = require("generated.protocol")
local Checked = require("lua.checked")
local withCommas = require("lua.amounts").text

local Model = {}

Model.SEAT_COUNT = 9
Model.BOARD_SIZE = 5

-- player_state values of the protocol that the screen shows.
Model.FOLDED = protocol.player_state.FOLDED
Model.ALL_IN = protocol.player_state.ALLIN
Model.SITTING_OUT = protocol.player_state.SITTING_OUT
Model.DEFAULT_TURN_SECONDS = 20

local MAX_AMOUNT = 2 ^ 53        -- numbers arrive as doubles; above this they are not exact
local MAX_PLAYERS_READ = 32      -- more entries than seats are never meaningful
local MAX_POTS_READ = 16
local MAX_WINNER_GROUPS = 16
local MAX_NAME_BYTES = 48
local MAX_CHAT_BYTES = 200
local MAX_AVATAR_ID = 10 ^ 9
local FIRST_RANK, LAST_RANK = 2, 14
local LAST_SUIT = 3
local HAND_SIZE = 2
local WINNING_CARDS = 5
local MAX_TURN_SECONDS = 3600
local MAX_ROUND_ID = 2 ^ 32

local ACTION = protocol.action_type

-- The betting actions a seat's label names, and how.
local ACTION_WORDS = {
    [ACTION.CHECK] = { word = "Check" },
    [ACTION.FOLD] = { word = "Fold" },
    [ACTION.CALL] = { word = "Call", amount = true },
    [ACTION.BET] = { word = "Bet", amount = true },
    [ACTION.RAISE] = { word = "Raise to", amount = true },
}

-- Checked readers: each answers the value, or nil when it is of the wrong kind or range.

local integerIn = Checked.integerIn

local function amount(value)
    return integerIn(value, 0, MAX_AMOUNT)
end

local function seatNumber(value)
    return integerIn(value, 0, Model.SEAT_COUNT - 1)
end

local function flag(value)
    return value == true
end

-- Text cut to a byte limit without splitting a UTF-8 sequence.
local function text(value, limit)
    if type(value) ~= "string" then return nil end
    return Checked.cutUtf8(value, limit)
end

-- Up to `limit` entries of a JSON array; anything else is an empty list.
local function entries(value, limit)
    if type(value) ~= "table" then return {} end
    local out = {}
    for i = 1, math.min(#value, limit) do
        if type(value[i]) == "table" then out[#out + 1] = value[i] end
    end
    return out
end

-- The avatar is a name of the server's; only a plain decimal id is taken, since it becomes
-- part of a file name.
local function avatarId(value)
    if type(value) == "string" and value:match("^%d+$") and #value <= 10 then value = tonumber(value) end
    return integerIn(value, 1, MAX_AVATAR_ID)
end

local function card(value)
    if type(value) ~= "table" then return nil end
    local rank = integerIn(value.rank, FIRST_RANK, LAST_RANK)
    local suit = integerIn(value.suit, 0, LAST_SUIT)
    if rank == nil or suit == nil then return nil end
    return { rank = rank, suit = suit }
end

-- The valid cards of a pb_hand-like table ({cards = [...]}), at most `limit`.
local function cardsOf(hand, limit)
    local out = {}
    if type(hand) ~= "table" then return out end
    for _, entry in ipairs(entries(hand.cards, limit)) do
        out[#out + 1] = card(entry)
    end
    return out
end

local function handCards(hand)
    local cards = cardsOf(hand, HAND_SIZE)
    if #cards == 0 then return nil end
    return cards
end

function Model.new()
    return {
        myId = nil,
        handId = nil,
        stage = nil,
        seats = {},          -- seat number (0..8) -> seat, nil when empty
        board = {},
        pots = {},
        potTotal = 0,
        button = nil,
        speaking = nil,
        mySeat = nil,
        ownCards = nil,      -- { handId, cards } from pb_pocket_cards
        shown = {},          -- seat -> { handId, cards } from shown hands
        winners = {},        -- { seat, amount, text, cards } of the last showdown
        winningCards = {},   -- "rank:suit" -> true for the winners' five cards
        table = { speed = Model.DEFAULT_TURN_SECONDS }, -- name, small, big, maxPlayers, speed
        roundId = nil,
        lastActions = {},    -- seat -> { action, amount, text } in this betting round
        turn = nil,          -- { seat, deadline, length } of the speaking seat
        now = 0,
        changes = 0,
    }
end

-- The id of the player this client signs in as; their seat is the model's mySeat.
function Model.setLocalPlayer(model, id)
    model.myId = amount(id)
end

local function cardsForSeat(model, seat, player)
    if model.myId ~= nil and player.id == model.myId then
        local own = model.ownCards
        if own and own.handId == model.handId and player.hasCards then return own.cards end
    end
    local shown = model.shown[seat]
    if shown and shown.handId == model.handId then return shown.cards end
    return nil
end

-- Seats read from the players of a table state; a second player on one seat is skipped.
local function readPlayers(model, list)
    local seats = {}
    for _, entry in ipairs(entries(list, MAX_PLAYERS_READ)) do
        local seat = seatNumber(entry.seat)
        if seat ~= nil and seats[seat] == nil then
            seats[seat] = {
                seat = seat,
                id = amount(entry.id),
                name = text(entry.name, MAX_NAME_BYTES) or "",
                stack = amount(entry.stack) or 0,
                bet = amount(entry.bet) or 0,
                state = integerIn(entry.state, 0, 255),
                avatar = avatarId(entry.avatar),
                hasCards = flag(entry.has_cards),
                handShown = flag(entry.hand_shown),
                speakingFlag = flag(entry.speaking),
            }
        end
    end
    return seats
end

local function readPots(list)
    local pots, total = {}, 0
    for _, entry in ipairs(entries(list, MAX_POTS_READ)) do
        local potTotal = amount(entry.total)
        if potTotal ~= nil and potTotal > 0 then
            pots[#pots + 1] = potTotal
            total = total + potTotal
        end
    end
    return pots, total
end

local function rememberShown(model, handId, seat, cards)
    if seat ~= nil and cards ~= nil then model.shown[seat] = { handId = handId, cards = cards } end
end

-- The showdown's groups (one per pot): hands shown and the shares won. A seat that wins
-- several pots is one winner with the sum.
local function cardKey(card)
    return card.rank .. ":" .. card.suit
end

local function rememberWinningCards(model, entry)
    for _, listed in ipairs(entries(entry.winning_cards, WINNING_CARDS)) do
        local winning = card(listed)
        if winning then model.winningCards[cardKey(winning)] = true end
    end
end

local function readWinners(model, groups)
    local bySeat, order = {}, {}
    for _, group in ipairs(entries(groups, MAX_WINNER_GROUPS)) do
        for _, show in ipairs(entries(group.show, MAX_PLAYERS_READ)) do
            rememberShown(model, model.handId, seatNumber(show.seat), handCards(show.hand))
        end
        for _, entry in ipairs(entries(group.winners, MAX_PLAYERS_READ)) do
            local seat, won = seatNumber(entry.seat), amount(entry.amount)
            if seat ~= nil and won ~= nil then
                local winner = bySeat[seat]
                if winner == nil then
                    winner = { seat = seat, amount = 0, texts = {} }
                    bySeat[seat] = winner
                    order[#order + 1] = winner
                end
                winner.amount = winner.amount + won
                winner.texts[#winner.texts + 1] = text(entry.dealer_chat, MAX_CHAT_BYTES)
                rememberWinningCards(model, entry)
            end
        end
    end
    for _, winner in ipairs(order) do
        winner.text = table.concat(winner.texts, "; ")
        winner.texts = nil
    end
    return order
end

local function startHand(model, handId)
    model.handId = handId
    model.winners = {}
    model.winningCards = {}
    model.lastActions = {}
    model.roundId = nil
    model.shown = {}
    if model.ownCards and model.ownCards.handId ~= handId then model.ownCards = nil end
end

-- Everything a seat shows that depends on more than its own player entry.
local function refreshSeats(model)
    model.mySeat = nil
    local wonBySeat = {}
    for _, winner in ipairs(model.winners) do wonBySeat[winner.seat] = winner.amount end
    for seat, player in pairs(model.seats) do
        player.isMe = model.myId ~= nil and player.id == model.myId
        if player.isMe then model.mySeat = seat end
        player.speaking = player.speakingFlag or model.speaking == seat
        player.cards = cardsForSeat(model, seat, player)
        player.won = wonBySeat[seat]
        player.lastAction = model.lastActions[seat]
    end
    model.changes = model.changes + 1
end

-- What a seat did, from the state after it spoke: the action the state names and the seat's
-- bet then. A call is named by the chips it added, as the dealer says it.
local function actionOf(action, before, after)
    local words = ACTION_WORDS[action]
    if words == nil or after == nil then return nil end
    if after.state == Model.ALL_IN and action ~= ACTION.FOLD then
        return { action = action, amount = after.bet, text = "All in" }
    end
    if not words.amount then return { action = action, amount = 0, text = words.word } end
    local amount = after.bet
    if action == ACTION.CALL and before and after.bet > before.bet then amount = after.bet - before.bet end
    return { action = action, amount = amount, text = words.word .. " " .. withCommas(amount) }
end

-- The seat that spoke is the one the last state gave the turn to and this one no longer does;
-- a new betting round, a new board card or the hand's end clears every seat's action.
local function followActions(model, message, previous)
    local roundId = integerIn(message.round_id, 0, MAX_ROUND_ID)
    local sameRound = roundId ~= nil and roundId == model.roundId and #model.board == previous.boardSize
    if not sameRound or #model.winners > 0 then model.lastActions = {} end
    model.roundId = roundId
    if not sameRound or #model.winners > 0 then return end
    local spoke = previous.speaking
    if spoke == nil or spoke == model.speaking then return end
    local action = integerIn(message.last_action, 0, MAX_AMOUNT)
    model.lastActions[spoke] = actionOf(action, previous.seats[spoke], model.seats[spoke])
end

-- The speaking seat's deadline: the seconds the state gives it from now. A state without
-- the member starts a new turn with the table's full time and leaves a running one alone.
local function followTurn(model, message, now)
    local seat = model.speaking
    if seat == nil then
        model.turn = nil
        return
    end
    local length = model.table.speed or Model.DEFAULT_TURN_SECONDS
    local left = integerIn(message.seconds_left, 0, MAX_TURN_SECONDS)
    local key = tostring(model.handId) .. ":" .. tostring(model.roundId) .. ":" .. seat
    local running = model.turn and model.turn.key == key
    if left == nil and running then return end
    left = left or length
    if left == 0 then
        model.turn = nil
        return
    end
    model.turn = { seat = seat, deadline = now + left, length = math.max(length, left), key = key }
end

local function applyTableState(model, message, now)
    local previous = { speaking = model.speaking, seats = model.seats, boardSize = #model.board }
    local handId = amount(message.hand_id)
    if handId ~= nil and handId ~= model.handId then
        startHand(model, handId)
        previous.speaking = nil
    end
    model.stage = integerIn(message.state, 0, 255)
    model.seats = readPlayers(model, message.players)
    model.pots, model.potTotal = readPots(message.pots)
    local board = type(message.board) == "table" and message.board or {}
    model.board = cardsOf(board, Model.BOARD_SIZE)
    model.button = seatNumber(message.button)
    model.speaking = seatNumber(message.speaking)
    local winners = readWinners(model, message.winners)
    if #winners > 0 then model.winners = winners end
    followActions(model, message, previous)
    followTurn(model, message, now)
end

local function applyPocketCards(model, message)
    local handId, cards = amount(message.hand_id), handCards(message.hand)
    if handId == nil or cards == nil then return end
    model.ownCards = { handId = handId, cards = cards }
end

local function applyShowHand(model, message)
    local handId = amount(message.hand_id)
    if handId == nil then return end
    rememberShown(model, handId, seatNumber(message.seat), handCards(message.hand))
end

local function applyWinners(model, message)
    local winners = readWinners(model, { message })
    if #winners > 0 then model.winners = winners end
end

local function applyTableDesc(model, message)
    model.table = {
        name = text(message.name, MAX_NAME_BYTES),
        small = amount(message.small),
        big = amount(message.big),
        maxPlayers = integerIn(message.max_players, 2, Model.SEAT_COUNT),
        speed = integerIn(message.speed, 1, MAX_TURN_SECONDS) or Model.DEFAULT_TURN_SECONDS,
    }
end

local APPLY = {
    pb_table_state = applyTableState,
    pb_pocket_cards = applyPocketCards,
    pb_show_hand = applyShowHand,
    pb_winners = applyWinners,
    pb_table_desc = applyTableDesc,
}

-- Folds one server message (its protobuf type name and decoded JSON) into the model at time
-- `now` (seconds; the last time given when left out). Answers whether the message was one the
-- model follows.
function Model.apply(model, name, message, now)
    local apply = APPLY[name]
    if apply == nil or type(message) ~= "table" then return false end
    if type(now) == "number" and now == now then model.now = now end
    apply(model, message, model.now)
    refreshSeats(model)
    return true
end

-- The speaking seat's clock at time `now`: its seat, the seconds left (never below 0) and the
-- part of the turn left (1 to 0); nil when nobody's turn is being counted.
function Model.turnClock(model, now)
    local turn = model.turn
    if turn == nil then return nil end
    local left = math.max(0, turn.deadline - now)
    return { seat = turn.seat, secondsLeft = left, fraction = math.min(1, left / turn.length) }
end

-- Whether a card is one of the winners' five at the showdown.
function Model.isWinningCard(model, card)
    return card ~= nil and model.winningCards[cardKey(card)] == true
end

-- The turn a table state (as the server sent it) gives the player with this id: their entry
-- in the state when they are to speak, else nil.
function Model.turnOf(state, playerId)
    if type(state) ~= "table" or type(state.players) ~= "table" or playerId == nil then return nil end
    for _, player in ipairs(state.players) do
        if type(player) == "table" and player.id == playerId then
            if type(player.seat) == "number" and state.speaking == player.seat then return player end
            return nil
        end
    end
    return nil
end

-- What tells one turn from the next in a table state: its hand, betting round and state id.
-- An action is sent once a turn; a refused one is offered again for the same turn.
function Model.turnKey(state)
    return string.format("%.0f", amount(state.hand_id) or 0) .. ":" .. tostring(state.round_id) .. ":" ..
        tostring(state.state_id)
end

-- Cards as the dealer writes them: rank letter (2-9, T, J, Q, K, A) then suit (c d h s), "Ah".
local RANK_LETTERS = { [10] = "T", [11] = "J", [12] = "Q", [13] = "K", [14] = "A" }
local SUIT_LETTERS = { [0] = "c", [1] = "d", [2] = "h", [3] = "s" }

function Model.cardTexts(cards)
    local out = {}
    for i, card in ipairs(cards or {}) do
        out[i] = (RANK_LETTERS[card.rank] or tostring(card.rank)) .. SUIT_LETTERS[card.suit]
    end
    return out
end

-- The seats in play, in seat order.
function Model.occupiedSeats(model)
    local list = {}
    for seat = 0, Model.SEAT_COUNT - 1 do
        if model.seats[seat] then list[#list + 1] = model.seats[seat] end
    end
    return list
end

return Model
