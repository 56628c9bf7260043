-- The player's actions on their way to the server, each waiting for the answer that carries its
-- own message id. Each carries the chips it means: a call what it adds, a bet or a raise the
-- street total, a check or a fold nothing. An accepted one is acknowledged (the script event
-- "action_acknowledged"); a refused one gives the turn back: the script event "action_refused"
-- carries the server's reason and the table state of the turn, so the player (or the
-- auto-player) can act again within the time left. A connection error of an unknown kind leaves
-- a waiting action waiting: the native side keeps it and sends it again, with the same message
-- id, once the table is joined again.

local protocol = require("generated.protocol")
local Amounts = require("lua.amounts")

local OKAY = protocol.code.OKAY  -- a request the server carried out
local BET, CALL, RAISE = protocol.action_type.BET, protocol.action_type.CALL, protocol.action_type.RAISE
-- The native side takes the amount as a 32-bit int; a larger one never reaches it.
local MAX_WIRE_AMOUNT = 2 ^ 31 - 1

local Actions = {
    awaited = nil,         -- { state, action, id } of the action waiting for its answer
    joinAnswerDue = false, -- a new connection's join is still to be answered (for the log)
    sent = 0,
    acknowledged = 0,
    refused = 0,
}

local log = require("lua.log").named("turn_actions")

local lastHandId = 0  -- the newest non-zero hand id of a state sent with; sitting out names one

local function chips(value)
    if type(value) ~= "number" or value ~= value or value < 0 then return 0 end
    return math.min(math.floor(value), MAX_WIRE_AMOUNT)
end

local function roundOf(state)
    local round = type(state) == "table" and state.round_id
    if type(round) ~= "number" or round ~= round or round < 0 or round > MAX_WIRE_AMOUNT then return 0 end
    return math.floor(round)
end

local function handOf(state)
    local hand = type(state) == "table" and state.hand_id
    if type(hand) == "number" and hand >= 1 and hand == hand then lastHandId = hand end
    return Amounts.digits(lastHandId)
end

local function boxedId(box)
    return box and box:value() or 0
end

-- What a call costs the player with this entry in the state: what they owe, capped at their
-- stack (all in when it is the whole stack).
function Actions.owed(state, me)
    if type(state) ~= "table" or type(me) ~= "table" then return 0 end
    return math.max(0, math.min(chips(state.high_bet) - chips(me.bet), chips(me.stack)))
end

-- The amount an action carries: a call what it adds, a bet or a raise the street total the
-- player chose, anything else nothing.
function Actions.amountFor(state, me, action, streetTotal)
    if action == CALL then return Actions.owed(state, me) end
    if action == BET or action == RAISE then return chips(streetTotal) end
    return 0
end

-- Sends the betting action for the turn of this table state (me: the player's entry in it;
-- streetTotal: the bet or raise chosen); answers its message id, the number the server's answer
-- to it carries as "message_id" (0 when nothing could be sent).
function Actions.send(state, me, action, streetTotal)
    local amount = Actions.amountFor(state, me, action, streetTotal)
    local id = boxedId(LuaBridge:sendAction(roundOf(state), handOf(state), action, amount, ""))
    Actions.awaited = { state = state, action = action, id = id, amount = amount }
    Actions.sent = Actions.sent + 1
    return id
end

-- Sends an action that is no turn's (a pre-action, sitting out or coming back), for the hand of
-- this state or the last one seen; answers its message id, 0 when none could be sent (no hand
-- seen yet: the server needs one).
function Actions.sendTableAction(state, action)
    local hand = handOf(state)
    if lastHandId == 0 then
        log.info("no hand seen yet: action " .. action .. " is not sent")
        return 0
    end
    return boxedId(LuaBridge:sendAction(roundOf(state), hand, action, 0, ""))
end

function Actions.isAwaitingAnswer()
    return Actions.awaited ~= nil
end

local function refusalReason(response)
    if type(response.response_msg) == "string" and response.response_msg ~= "" then return response.response_msg end
    return "the server refused it (code " .. tostring(response.response_code) .. ")"
end

local function onResponse(response)
    local awaited = Actions.awaited
    if awaited == nil or response.message_id ~= awaited.id then
        -- The answer to another request: the join of a connection that came up again, a chat line.
        if Actions.joinAnswerDue then
            Actions.joinAnswerDue = false
            log.info("join answered: message_id=" .. tostring(response.message_id) ..
                " code=" .. tostring(response.response_code))
        end
        return
    end
    Actions.awaited = nil
    if response.response_code == OKAY then
        Actions.acknowledged = Actions.acknowledged + 1
        log.info("action acknowledged by the server: message_id=" .. tostring(response.message_id) ..
            " code=" .. tostring(response.response_code))
        App.post("action_acknowledged", { state = awaited.state, action = awaited.action })
        return
    end
    Actions.refused = Actions.refused + 1
    local reason = refusalReason(response)
    log.error("action refused by the server: " .. reason)
    App.post("action_refused", { reason = reason, state = awaited.state, action = awaited.action })
end

local function onConnectionError(data)
    local name = type(data) == "table" and data.error_str or nil
    if name == "ERR_UNKNOWN" and Actions.awaited then
        log.info("connection error " .. name .. ": the action waits for its answer; it is sent again " ..
            "after the table is joined again")
    end
end

App.addListener(function(command, data)
    if command == "POKER_MESSAGE" and type(data) == "table" and data.name == "pb_sc_response"
        and type(data.message) == "table" then
        onResponse(data.message)
    elseif command == "SOCKET_CONNECTED" then
        Actions.joinAnswerDue = true
    elseif command == "POKER_CONNECTION_ERROR" then
        onConnectionError(data)
    elseif command == "table_left" or command == "APP_DID_ENTER_BACKGROUND" then
        Actions.awaited = nil
        if command == "table_left" then lastHandId = 0 end
    end
end)

return Actions
