-- The demo's road through a session: sign in (the kind the player taps on the landing screen;
-- with autoplay as guest; the kind that the debug key "signin" names, guest, facebook, google or
-- yahoo, with or without autoplay; a stored session signs in by itself),
-- ask for a seat when the lobby is reached, log every server message, and play the player's
-- turns with simple rules (check, else call, now and then a minimum raise, else fold).

local TurnActions = require("lua.turn_actions")
local RetrySchedule = require("lua.retry_schedule")
local Notice = require("lua.screens.connection_notice")
local Model = require("lua.table_model")
local OwnSeat = require("lua.own_seat")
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
Flow.autoplay = require("lua.autoplay").isOn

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

-- How long a stand-up waits for the server's answer before the connection closes anyway.
local STAND_UP_ANSWER_SECONDS = 2
local STANDUP = protocol.action_type.STANDUP

-- The ids of the newest table state, which a stand-up names; the leave under way, if any:
-- { tableId, messageId, timer, notes, afterwards }.
local lastHandIds, leaving = nil, nil

local function rememberHandIds(state)
    if type(state.round_id) ~= "number" or type(state.hand_id) ~= "number" or state.hand_id <= 0 then return end
    lastHandIds = { round = state.round_id, hand = idText(state.hand_id) }
end

-- The connection closes, the callers hear of it, then the table's screens ("table_left"), then
-- whatever waited for the table to be left.
local function finishLeaving()
    local done = leaving
    if done == nil then return end
    leaving = nil
    if done.timer then ScriptScheduler:unscheduleScriptEntry(done.timer) end
    LuaBridge:explicitDisconnectSocket()
    for _, note in ipairs(done.notes) do note(done.tableId) end
    App.post("table_left", { table_id = done.tableId })
    for _, andThen in ipairs(done.afterwards) do andThen() end
end

-- Gives the seat up; answers the stand-up's message id, 0 when none could be sent.
local function standUp()
    if lastHandIds == nil then return 0 end
    local box = LuaBridge:sendAction(lastHandIds.round, lastHandIds.hand, STANDUP, 0, "")
    return box and box:value() or 0
end

local function onStandUpAnswer(response)
    if leaving == nil or response.message_id ~= leaving.messageId then return end
    log.info("stand-up answered: code=" .. tostring(response.response_code))
    finishLeaving()
end

function Flow.isLeaving()
    return leaving ~= nil
end

-- Leaves the table the player sits at: the seat is given up (a stand-up, answered or not within
-- 2 s), the game connection closes, note(tableId) says why, the table's screens hear
-- "table_left", and afterwards() follows. Asked again while leaving, it waits for the same leave.
function Flow.leaveTable(note, afterwards)
    if leaving == nil then
        leaving = { tableId = LuaBridge:getTableID(), notes = {}, afterwards = {} }
    end
    local current = leaving
    current.notes[#current.notes + 1] = note
    if afterwards then current.afterwards[#current.afterwards + 1] = afterwards end
    if current.messageId ~= nil then return end
    current.messageId = standUp()
    if current.messageId == 0 then
        log.info("leaving table " .. current.tableId .. " with no hand seen: no stand-up to send")
        finishLeaving()
        return
    end
    log.info("standing up from table " .. current.tableId .. " (message_id=" .. current.messageId .. ")")
    current.timer = ScriptScheduler:scheduleScriptFunc(function()
        log.info("the stand-up was not answered within " .. STAND_UP_ANSWER_SECONDS .. " s: leaving anyway")
        finishLeaving()
    end, STAND_UP_ANSWER_SECONDS, false)
end

-- The game connection joins one table only: a seat at another needs a connection of its own,
-- so the table the player sits at is left first; then() follows once it is.
local function leaveTableForAnother(tableId, andThen)
    if not Flow.isAtTable() and leaving == nil then
        andThen()
        return
    end
    Flow.leaveTable(function(current)
        log.info("left table " .. current .. " for table " .. tostring(tableId))
    end, andThen)
end

-- A table the player picked in the lobby; the flow follows its answer like play-now's, then
-- tells the caller (onSeated) when the seat was given. The table the player sits at already
-- needs no new seat.
function Flow.requestSeatAtTable(tableId, onSeated)
    stopSeatRetries()
    if Flow.isAtTable() and leaving == nil and tostring(tableId) == LuaBridge:getTableID() then
        log.info("already seated at table " .. tostring(tableId))
        if onSeated then onSeated() end
        return
    end
    leaveTableForAnother(tableId, function()
        Flow.seatRequested = true
        log.info("requesting a seat at table " .. tostring(tableId))
        LuaBridge:requestSeatAtTable(tableId, function(text)
            onSeatAnswer(text)
            if Flow.seated and onSeated then onSeated() end
        end)
    end)
end

App.addListener(function(command, data)
    if command ~= "POKER_MESSAGE" or type(data) ~= "table" or type(data.message) ~= "table" then return end
    if data.name == "pb_table_state" then
        rememberHandIds(data.message)
    elseif data.name == "pb_sc_response" then
        onStandUpAnswer(data.message)
    end
end)

local function chooseAction(allowed)
    -- Every fourth turn raises by the minimum when it may, so the bet tracker is exercised.
    if Bits.has(allowed, RAISE) and turnsPlayed % 4 == 3 then return RAISE end
    if Bits.has(allowed, CHECK) then return CHECK end
    if Bits.has(allowed, CALL) then return CALL end
    return FOLD
end

-- The auto-player's minimum raise, as the street total the bet tracker makes of it.
local function minimumRaiseTotal()
    local tracker = BetTracker:create()
    tracker:setMinRaise()
    return tonumber(tracker:currentBetAsString()) or 0
end

-- The auto-player comes back by itself when the server sat it out with chips left (a player
-- with none rebuys instead); once a hand, so a state that still shows it sat out sends nothing.
local sitInAskedInHand = nil
local function comeBackWhenSatOut(state)
    local me = OwnSeat.entry(state, tonumber(LuaBridge:getPlayerID()))
    if not OwnSeat.isSatOut(me) or OwnSeat.stack(me) <= 0 then return end
    local hand = idText(type(state.hand_id) == "number" and state.hand_id or 0)
    if sitInAskedInHand == hand then return end
    if TurnActions.sendTableAction(state, protocol.action_type.SITIN) ~= 0 then
        sitInAskedInHand = hand
        log.info("sat out by the server: coming back")
    end
end

local function rebuyWhenOffered()
    if not Flow.autoplay() then return end
    log.info("out of chips: rebuying")
    LuaBridge:sendSNGRebuyResponse(false, false)
end

local function playTurn(state)
    lastState = state
    -- With autoplay off the player acts through the action bar.
    if not Flow.autoplay() then return end
    comeBackWhenSatOut(state)
    local me = Model.turnOf(state, tonumber(LuaBridge:getPlayerID()))
    if not me then return end
    local allowed = me.allowed_actions
    if not Bits.hasAny(allowed, CHECK, CALL, FOLD, RAISE) then return end
    -- The server plays a pre-action the player ticked; the turn is not the auto-player's.
    if OwnSeat.preactionToPlay(me) then return end
    local turn = Model.turnKey(state)
    if turn == lastActedTurn then return end
    if turn ~= turnOfTries then turnOfTries, triesOfTurn = turn, 0 end
    if triesOfTurn >= MAX_TRIES_PER_TURN then return end
    triesOfTurn = triesOfTurn + 1
    lastActedTurn = turn
    local action = chooseAction(allowed)
    local streetTotal = action == RAISE and minimumRaiseTotal() or 0
    log.info("acting hand=" .. idText(state.hand_id) .. " round=" .. tostring(state.round_id) ..
        " action=" .. action .. " amount=" .. idText(TurnActions.amountFor(state, me, action, streetTotal)))
    TurnActions.send(state, me, action, streetTotal)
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
    -- The player left the table: the next seat is asked for afresh, and a stand-up names the
    -- hands of the next table only.
    table_left = function()
        Flow.seatRequested = false
        Flow.seated = false
        lastState = nil
        lastHandIds = nil
    end,
    action_refused = onActionRefused,
    rebuy_offered = rebuyWhenOffered,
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
