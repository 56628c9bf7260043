-- The player's actions on their way to the server, each waiting for the answer that carries its
-- own message id. An accepted one is acknowledged (the script event "action_acknowledged"); a
-- refused one gives the turn back: the script event "action_refused" carries the server's reason
-- and the table state of the turn, so the player (or the auto-player) can act again within the
-- time left. A connection error of an unknown kind leaves a waiting action
-- waiting: the native side keeps it and sends it again, with the same message id, once the
-- table is joined again.

local OKAY = require("generated.protocol").code.OKAY  -- a request the server carried out

local Actions = {
    awaited = nil,         -- { state, action, id } of the action waiting for its answer
    joinAnswerDue = false, -- a new connection's join is still to be answered (for the log)
    sent = 0,
    acknowledged = 0,
    refused = 0,
}

local log = require("lua.log").named("turn_actions")

-- Ids and chip amounts arrive as JSON numbers; sent back without an exponent.
local function digits(value)
    return string.format("%.0f", type(value) == "number" and value or 0)
end

-- Sends the betting action for the turn of this table state; answers its message id, the number
-- the server's answer to it carries as "message_id" (0 when nothing could be sent).
function Actions.send(state, action)
    local box = LuaBridge:sendBettingAction(type(state.round_id) == "number" and state.round_id or 0,
        digits(state.hand_id), action, false, "")
    local id = box and box:value() or 0
    Actions.awaited = { state = state, action = action, id = id }
    Actions.sent = Actions.sent + 1
    return id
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
    end
end)

return Actions
