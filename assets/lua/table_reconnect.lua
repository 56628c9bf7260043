-- A table connection lost for good (the socket gave up taking it up again) is taken up again
-- from here while the app is in the foreground: "Reconnecting..." with a countdown over the
-- table and a "Retry now" button, waits doubling from 1 s to 30 s between tries, and each try
-- asks the web service for the player's seat at the same table, whose answer opens a new
-- connection and joins it. The waits start again from 1 s once the table answers the rejoin (a
-- table state or the join's response).

local RetrySchedule = require("lua.retry_schedule")
local Notice = require("lua.screens.connection_notice")
local SessionFlow = require("lua.session_flow")

local FIRST_WAIT, LAST_WAIT = 1, 30
local LOST_CONNECTION = "ERR_CONNECTING_SERVER"

local Reconnect = {
    tableId = nil,   -- the table being rejoined; nil while the connection is fine
    tries = 0,
    rejoins = 0,
    paused = false,  -- the app went to the background while rejoining
}

local log = require("lua.log").named("table_reconnect")

local function countdownText(secondsLeft)
    return "Trying again in " .. secondsLeft .. " s"
end

local tryToRejoin

local schedule = RetrySchedule.new({
    first = FIRST_WAIT,
    cap = LAST_WAIT,
    onTick = function(secondsLeft) Notice.setDetail(countdownText(secondsLeft)) end,
    onDue = function() tryToRejoin() end,
})

local function showReconnecting()
    Notice.show("reconnecting", "Reconnecting...", "", "Retry now", function() schedule:tryNow() end)
end

local function waitForNextTry()
    if Reconnect.tableId == nil or Reconnect.paused then return end
    showReconnecting()
    local wait = schedule:waitForNextTry()
    log.info("next try in " .. wait .. " s")
end

local function onSeatAnswer(text)
    local ok, answer = pcall(cjson.decode, text)
    if Reconnect.tableId == nil then return end
    if ok and type(answer) == "table" and answer.result == "success" then
        log.info("seat at table " .. Reconnect.tableId .. " given again: joining")
        Notice.setDetail("Joining the table")
        return
    end
    log.error("no seat at table " .. Reconnect.tableId .. ": " .. tostring(text))
    waitForNextTry()
end

-- The dead connection goes first: a seat answer opens a new one only when none is left.
tryToRejoin = function()
    local tableId = Reconnect.tableId
    if tableId == nil or tonumber(tableId) == nil then return end
    Reconnect.tries = Reconnect.tries + 1
    log.info("try " .. Reconnect.tries .. " to rejoin table " .. tableId)
    Notice.setDetail("Rejoining the table")
    LuaBridge:explicitDisconnectSocket()
    LuaBridge:requestSeatAtTable(tonumber(tableId), onSeatAnswer)
end

local function start()
    if Reconnect.tableId ~= nil then
        -- A try whose new connection failed too: wait longer for the next.
        waitForNextTry()
        return
    end
    local tableId = LuaBridge:getTableID()
    if not SessionFlow.isAtTable() or tableId == "" then return end
    Reconnect.tableId = tableId
    Reconnect.tries = 0
    log.info("lost the connection to table " .. tableId .. ": reconnecting")
    waitForNextTry()
end

local function finish(why)
    schedule:reset()
    Notice.hide("reconnecting")
    if Reconnect.tableId == nil then return end
    log.info(why)
    Reconnect.tableId = nil
    Reconnect.paused = false
end

-- The table answered: the player is back, and the waits start again from the shortest.
local function onTableAnswer()
    if Reconnect.tableId == nil then return end
    Reconnect.rejoins = Reconnect.rejoins + 1
    finish("back at table " .. Reconnect.tableId .. " after " .. Reconnect.tries .. " tries")
end

local function onBackground()
    if Reconnect.tableId == nil then return end
    schedule:stop()
    Reconnect.paused = true
    log.info("paused while rejoining table " .. Reconnect.tableId)
end

local function onForeground()
    if Reconnect.tableId == nil or not Reconnect.paused then return end
    Reconnect.paused = false
    showReconnecting()
    tryToRejoin()
end

local ANSWERS = { pb_table_state = true, pb_sc_response = true }

App.addListener(function(command, data)
    if command == "POKER_CONNECTION_ERROR" and type(data) == "table" and data.error_str == LOST_CONNECTION then
        start()
    elseif command == "POKER_MESSAGE" and type(data) == "table" and ANSWERS[data.name] then
        onTableAnswer()
    elseif command == "APP_DID_ENTER_BACKGROUND" then
        onBackground()
    elseif command == "APP_WILL_ENTER_FOREGROUND" then
        onForeground()
    elseif command == "table_left" then
        finish("left the table: no more tries")
    end
end)

log.info("loaded")
return Reconnect
