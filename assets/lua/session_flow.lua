-- The demo's road through a session: sign in (the kind the player taps on the landing screen;
-- with autoplay as guest; the kind that the debug key "signin" names, guest, facebook, google or
-- yahoo, with or without autoplay; a stored session signs in by itself),
-- ask for a seat when the lobby is reached, log every server message, and play the player's
-- turns with simple rules (check, else call, now and then a minimum raise, else fold).

local TurnActions = require("lua.turn_actions")
local RetrySchedule = require("lua.retry_schedule")
local Notice = require("lua.screens.connection_notice")
local Model = require("lua.table_model")
local Bits = require("lua.bits")
local protocol = require("generated.protocol")

-- A turn the server keeps refusing is given up after this many tries; the turn's time then
-- runs out on the server.
local MAX_TRIES_PER_TURN = 5
-- Waits between seat requests that failed, in seconds: doubling from the first to the cap.
local FIRST_SEAT_RETRY, LAST_SEAT_RETRY = 1, 30

-- The betting bits the server puts into a player's allowed_actions.
local CHECK, CALL, RAISE, FOLD = protocol.action_type.CHECK, protocol.action_type.CALL,
    protocol.action_type.RAISE, protocol.action_type.FOLD

-- What the rest of the demo reads of the session: where the sign-in and the seat are, and the
-- counts of the actions sent, acknowledged and refused.
local Flow = {
    signInRequested = false,
    seatRequested = false,
    seated = false,
    actionsSent = 0,
    actionsAcknowledged = 0,
    actionsRefused = 0,
    seatRetries = 0,
}

-- The turn acted on last, the turn being tried and its tries, and how many turns were played.
local lastActedTurn, turnOfTries, triesOfTurn, turnsPlayed = nil, nil, 0, 0
-- The newest table state, the sign-in under way (its kind and frame), why the last seat failed.
local lastState, currentSignInKind, signInFrame, seatFailure = nil, nil, nil, nil

local log = require("lua.log").named("session_flow")

-- Headless runs sign in and play by themselves; the debug key "autoplay" set to "off" leaves
-- both to the player (the desktop window does this).
function Flow.autoplay()
    return LuaBridge:getDebugKey("autoplay") ~= "off"
end

-- Ids arrive as JSON numbers; written back without an exponent for the native side.
local function idText(value)
    return string.format("%.0f", value)
end

local function decode(text)
    local ok, value = pcall(cjson.decode, text)
    if ok and type(value) == "table" then return value end
    return nil
end

-- The landing screen hears of a sign-in that did not go through, with its reason for the player.
local function signInFailed(reason)
    Flow.signInRequested = false
    log.error("sign-in failed: " .. reason)
    App.post("sign_in_failed", { reason = reason })
end

-- The reason a social sign-in's answer gives, or a general one when it gives none.
local function failureReason(answer, network)
    local reason = type(answer) == "table" and answer.error or nil
    if type(reason) == "string" and reason ~= "" then return network .. " sign-in failed: " .. reason end
    return network .. " sign-in failed"
end

local function onGoogleSignIn(text)
    local answer = decode(text)
    if answer and answer.result == "success" then
        log.info("Google+ account connected: signing in")
        LuaBridge:requestGooglePlusSession()
    else
        signInFailed(failureReason(answer, "Google+"))
    end
end

local function onYahooConnect(text)
    local answer = decode(text)
    if answer and answer.result == "success" then
        log.info("Yahoo account connected as " .. tostring(answer.gamerName))
    else
        signInFailed(failureReason(answer, "Yahoo"))
    end
end

-- How each kind of sign-in starts; the native side finishes it and reports to the commands.
local SIGN_INS = {
    guest = function() LuaBridge:requestGuestSession() end,
    facebook = function() LuaBridge:loginFacebook() end,
    google = function() LuaBridge:loginGooglePlus(onGoogleSignIn) end,
    yahoo = function()
        LuaBridge:logSplunkStringDict("log=login_flow&action=login&sn_type=Yahoo")
        YahooGames:connect("", true, onYahooConnect)
    end,
}

-- What the player reads for each kind.
local SIGN_IN_NAMES = { guest = "Guest", facebook = "Facebook", google = "Google+", yahoo = "Yahoo" }

-- The sign-in that the debug key "signin" names, or nil when it names none. Given at all, it is
-- the player's own choice, so it is made without waiting for a tap even with autoplay off.
local function signInKind()
    local kind = LuaBridge:getDebugKey("signin")
    if SIGN_INS[kind] then return kind end
    if type(kind) == "string" and kind ~= "" then log.error("the debug key signin names no sign-in: " .. kind) end
    return nil
end

local function startSignIn(kind, reason)
    if Flow.signInRequested then return false end
    Flow.signInRequested = true
    currentSignInKind = kind
    signInFrame = Director:getInstance():getTotalFrames()
    log.info(kind .. " sign-in (" .. reason .. ")")
    SIGN_INS[kind]()
    return true
end

-- A sign-in the player chose ("guest", "facebook", "google" or "yahoo"); false when the kind
-- is unknown or a sign-in is already under way.
function Flow.signIn(kind)
    if not SIGN_INS[kind] then
        log.error("no sign-in of kind " .. tostring(kind))
        return false
    end
    return startSignIn(kind, "chosen by the player")
end

-- What the player reads when a seat request failed: the server's message, else its error.
local function seatFailureReason(answer)
    if type(answer) ~= "table" then return "The seat request failed" end
    local message = answer.message or answer.error
    if type(message) == "string" and message ~= "" then return "No seat: " .. message end
    if type(answer.status_code) == "number" and answer.status_code > 0 then
        return "No seat: the server answered " .. string.format("%.0f", answer.status_code)
    end
    return "No seat: the server could not be reached"
end

local requestSeat

local seatRetry = RetrySchedule.new({
    first = FIRST_SEAT_RETRY,
    cap = LAST_SEAT_RETRY,
    onTick = function(secondsLeft) Notice.setDetail(seatFailure .. " - trying again in " .. secondsLeft .. " s") end,
    onDue = function()
        Flow.seatRetries = Flow.seatRetries + 1
        requestSeat()
    end,
})

-- A failed play-now is asked again after a wait that grows with each failure; the player reads
-- why and may retry at once.
local function retrySeatLater(reason)
    seatFailure = reason
    Notice.show("seat", "Finding you a seat", reason, "Retry", function() seatRetry:tryNow() end)
    local wait = seatRetry:waitForNextTry()
    log.info("asking for a seat again in " .. wait .. " s")
end

local function stopSeatRetries()
    seatRetry:reset()
    Notice.hide("seat")
end

local function onSeatAnswer(text)
    local answer = decode(text)
    if answer and answer.result == "success" then
        Flow.seated = true
        stopSeatRetries()
        log.info("seat answer: table=" .. tostring(LuaBridge:getTableID()) .. " seat=" ..
            tostring(LuaBridge:getSeatID()))
    else
        Flow.seatRequested = false
        log.error("no seat: " .. tostring(text))
    end
end

requestSeat = function()
    if Flow.seatRequested then return end
    Flow.seatRequested = true
    log.info("requesting play-now")
    LuaBridge:requestPlayNow("", function(text)
        onSeatAnswer(text)
        if not Flow.seated then retrySeatLater(seatFailureReason(decode(text))) end
    end)
end

function Flow.isAtTable()
    return Flow.seated and LuaBridge:getTableID() ~= ""
end

-- Leaves the table the player sits at: the game connection closes, note(tableId) says why, and
-- the table's screens hear "table_left".
function Flow.leaveTable(note)
    local tableId = LuaBridge:getTableID()
    LuaBridge:explicitDisconnectSocket()
    note(tableId)
    App.post("table_left", { table_id = tableId })
end

-- The game connection joins one table only: a seat at another needs a connection of its own,
-- so the table the player sits at is left first.
local function leaveTableForAnother(tableId)
    if not Flow.isAtTable() then return end
    Flow.leaveTable(function(current)
        log.info("left table " .. current .. " for table " .. tostring(tableId))
    end)
end

-- A table the player picked in the lobby; the flow follows its answer like play-now's, then
-- tells the caller (onSeated) when the seat was given.
function Flow.requestSeatAtTable(tableId, onSeated)
    stopSeatRetries()
    leaveTableForAnother(tableId)
    Flow.seatRequested = true
    log.info("requesting a seat at table " .. tostring(tableId))
    LuaBridge:requestSeatAtTable(tableId, function(text)
        onSeatAnswer(text)
        if Flow.seated and onSeated then onSeated() end
    end)
end

local function chooseAction(allowed)
    -- Every fourth turn raises by the minimum when it may, so the bet tracker is exercised.
    if Bits.has(allowed, RAISE) and turnsPlayed % 4 == 3 then return RAISE end
    if Bits.has(allowed, CHECK) then return CHECK end
    if Bits.has(allowed, CALL) then return CALL end
    return FOLD
end

local function playTurn(state)
    lastState = state
    -- With autoplay off the player acts through the action bar.
    if not Flow.autoplay() then return end
    local me = Model.turnOf(state, tonumber(LuaBridge:getPlayerID()))
    if not me then return end
    local allowed = me.allowed_actions
    if not Bits.hasAny(allowed, CHECK, CALL, FOLD, RAISE) then return end
    local turn = Model.turnKey(state)
    if turn == lastActedTurn then return end
    if turn ~= turnOfTries then turnOfTries, triesOfTurn = turn, 0 end
    if triesOfTurn >= MAX_TRIES_PER_TURN then return end
    triesOfTurn = triesOfTurn + 1
    lastActedTurn = turn
    local action = chooseAction(allowed)
    local tracker = BetTracker:create()
    if action == RAISE then tracker:setMinRaise() end
    log.info("acting hand=" .. idText(state.hand_id) .. " round=" .. tostring(state.round_id) ..
        " action=" .. action .. " bet=" .. tracker:currentBetAsString())
    TurnActions.send(state, action)
    turnsPlayed = turnsPlayed + 1
    Flow.actionsSent = Flow.actionsSent + 1
end

-- The server refused the action: the turn is the player's again while the newest state says so.
local function onActionRefused(data)
    Flow.actionsRefused = Flow.actionsRefused + 1
    lastActedTurn = nil
    log.info("action refused (" .. tostring(data.reason) .. "): the turn is the player's again")
    if lastState then playTurn(lastState) end
end

local function onPokerMessage(data)
    if type(data) ~= "table" then return end
    log.info("POKER_MESSAGE " .. tostring(data.name) .. " pending_actions=" .. tostring(data.pending_actions))
    local message = data.message or {}
    if data.name == "pb_table_state" then
        playTurn(message)
    end
end

-- Only a connection that could not be made (or made again) loses the table; the table's
-- reconnection takes that up. Any other error leaves the connection and the seat as they are.
local function onConnectionError(data)
    local name = type(data) == "table" and data.error_str or nil
    log.error("POKER_CONNECTION_ERROR " .. tostring(name))
    if name == "ERR_UNKNOWN" then
        log.info("the connection stays up; an action on its way may be sent again")
    end
end

local commands = {
    APP_CONTEXT_READY = function()
        if LuaBridge:getPlayerID() == "" then
            local chosen = signInKind()
            if chosen then
                startSignIn(chosen, "no stored session")
            elseif Flow.autoplay() then
                startSignIn("guest", "no stored session")
            else
                log.info("no stored session: waiting for the player to choose a sign-in")
            end
        elseif PokerServices:sharedManager():getSocialNetworkType() == "Yahoo" then
            -- The native side leaves a stored Yahoo session to the scripts.
            log.info("stored Yahoo session for player " .. LuaBridge:getPlayerID() .. ": signing in")
            Flow.signInRequested = true
            LuaBridge:requestPersistSession(nil)
        else
            log.info("stored session for player " .. LuaBridge:getPlayerID() .. ": signing in automatically")
        end
    end,
    AUTHENTICATION_COMPLETE = function(data)
        local result = type(data) == "table" and data.result or nil
        log.info("AUTHENTICATION_COMPLETE result=" .. tostring(result) .. " player=" .. LuaBridge:getPlayerID())
        if result == "success" then
            Flow.signInRequested = false
        else
            signInFailed("The server could not sign you in")
        end
    end,
    GO_LOBBY = function()
        log.info("GO_LOBBY")
        requestSeat()
    end,
    GO_COLD_RECONNECT = function()
        Flow.seatRequested = true
        Flow.seated = true
        log.info("GO_COLD_RECONNECT: rejoining table " .. LuaBridge:getTableID())
    end,
    LANDING_NEED_LOGIN = function()
        log.info("LANDING_NEED_LOGIN")
        -- A sign-in's answer comes on a later frame; the start-up's own call for a login can
        -- come in the frame an automatic sign-in starts, and is no failure of it.
        local answered = signInFrame ~= nil and Director:getInstance():getTotalFrames() > signInFrame
        if Flow.signInRequested and answered then
            signInFailed(SIGN_IN_NAMES[currentSignInKind] .. " sign-in did not go through")
        end
    end,
    -- The player left the table (the back key): the next seat is asked for afresh.
    table_left = function()
        Flow.seatRequested = false
        Flow.seated = false
        lastState = nil
    end,
    action_refused = onActionRefused,
    action_acknowledged = function()
        Flow.actionsAcknowledged = Flow.actionsAcknowledged + 1
    end,
    SOCKET_CONNECTED = function()
        log.info("SOCKET_CONNECTED to the game server")
    end,
    POKER_MESSAGE = onPokerMessage,
    POKER_CONNECTION_ERROR = onConnectionError,
}

App.addListener(function(command, data)
    local handler = commands[command]
    if handler then handler(data) end
end)

log.info("loaded")
return Flow
