-- The player's own seat: a "Sit out" button while they play and "I'm back" while the server
-- has them sitting out, above the Lobby button. When the server sat them out because their time
-- ran out twice, a line in the action bar's zone says so until they are back. A player with no
-- chips left comes back through the rebuy offer instead, so the button is not offered then.

local nineSliceButton = require("lua.widgets.nine_slice_button")
local Cover = require("lua.screen_cover")
local TurnActions = require("lua.turn_actions")
local OwnSeat = require("lua.own_seat")
local Zones = require("lua.table_zones")
local stage = require("lua.stage")
local protocol = require("generated.protocol")

local SITOUT, SITIN = protocol.action_type.SITOUT, protocol.action_type.SITIN

local SIT_OUT_TEXT, BACK_TEXT = "Sit out", "I'm back"
local TIMED_OUT_TEXT = "You were sat out: your time ran out twice"

-- The upper row of the left zone, its left place.
local BUTTON_LEFT, BUTTON_BOTTOM = 12, 74
local BUTTON_SIZE = Size(150, 54)
local BUTTON_LABEL_SIZE = 22
local BUTTON_Z = 90             -- with the Lobby button: above the table
local NOTE_SIZE = 20
local NOTE_COLOUR = Color3B(255, 170, 120)
local NOTE_Y = 40               -- the bar's row of buttons, which is empty while sat out
local NOTE_Z = 30

local Controls = {
    root = nil,       -- the button's menu
    label = nil,      -- the button's label
    note = nil,       -- the line that says why the player sits out
}

local lastState = nil
local seated = false
local satOut = false
local outByChoice = false   -- the player asked to sit out
local wasBust = false       -- out of chips since they last played: not sat out for their time
local timedOut = false      -- sat out by the server while playing: their time ran out
local seenPlaying = false   -- seen in play at this table; a player joining shows as sitting out

local log = require("lua.log").named("seat_controls")

local function tap()
    if satOut then
        if TurnActions.sendTableAction(lastState, SITIN) ~= 0 then log.info("coming back asked for") end
    elseif TurnActions.sendTableAction(lastState, SITOUT) ~= 0 then
        outByChoice = true
        log.info("sitting out asked for")
    end
end

local function build()
    local parent = stage()
    if parent == nil then return false end
    local item, label = nineSliceButton(BUTTON_SIZE, SIT_OUT_TEXT, BUTTON_LABEL_SIZE, tap)
    if item == nil then return false end
    local menu = Menu:create()
    menu:addChild(item)
    menu:setPosition(BUTTON_LEFT + BUTTON_SIZE.width / 2, BUTTON_BOTTOM + BUTTON_SIZE.height / 2)
    parent:addChild(menu, BUTTON_Z)
    local zone = Zones.bar()
    local note = LabelTTF:create(TIMED_OUT_TEXT, "Arial", NOTE_SIZE)
    note:setAnchorPoint(Point(0.5, 0.5))
    note:setColor(NOTE_COLOUR)
    note:setPosition(zone[1] + zone[3] / 2, NOTE_Y)
    parent:addChild(note, NOTE_Z)
    Controls.root, Controls.label, Controls.note, Controls.item = menu, label, note, item
    return true
end

local function ensureBuilt()
    if Controls.root ~= nil and not Controls.root:isRunning() then Controls.root = nil end
    if Controls.root == nil and not build() then
        log.info("images are missing; the sit out button is left out")
        return false
    end
    return true
end

local function hideAll()
    if Controls.root then Controls.root:setVisible(false) end
    if Controls.note then Controls.note:setVisible(false) end
end

local function showTimedOut()
    return satOut and timedOut
end

local function draw()
    if not seated or wasBust then
        hideAll()
        return
    end
    if not ensureBuilt() then return end
    local covered = Cover.isCovered()
    local text = satOut and BACK_TEXT or SIT_OUT_TEXT
    if Controls.label:getString() ~= text then Controls.label:setString(text) end
    Controls.root:setVisible(not covered)
    Controls.note:setVisible(showTimedOut() and not covered)
end

function Controls.update(state, playerId)
    lastState = state
    local me = OwnSeat.entry(state, playerId)
    seated = me ~= nil
    local nowOut = OwnSeat.isSatOut(me)
    if OwnSeat.isBust(me) then
        wasBust = true
    elseif seated and not nowOut then
        wasBust = false
    end
    if nowOut ~= satOut then
        satOut = nowOut
        timedOut = satOut and seenPlaying and not outByChoice and not wasBust
        if not satOut then outByChoice = false end
        log.info(satOut and ("sitting out" .. (showTimedOut() and ": the time ran out twice" or "")) or "playing")
    end
    if seated and not nowOut then seenPlaying = true end
    draw()
end

function Controls.isSatOut()
    return satOut
end

-- What the button reads, "" while it is not shown.
function Controls.buttonText()
    if Controls.root == nil or not Controls.root:isVisible() then return "" end
    return Controls.label:getString()
end

function Controls.noteShown()
    return Controls.note ~= nil and Controls.note:isVisible()
end

local function forget()
    lastState, seated, satOut, outByChoice, wasBust, timedOut, seenPlaying = nil, false, false, false, false, false,
        false
    hideAll()
end

-- Loaded again while the app runs: the old button and line go; the next state draws new ones.
function Controls.reload(old)
    if old.root then old.root:removeFromParentAndCleanup(true) end
    if old.note then old.note:removeFromParentAndCleanup(true) end
end

App.addListener(function(command, data)
    if command == "POKER_MESSAGE" and type(data) == "table" and data.name == "pb_table_state"
        and type(data.message) == "table" then
        Controls.update(data.message, tonumber(LuaBridge:getPlayerID()))
    elseif command == "table_left" then
        forget()
    elseif command == "cover_changed" then
        draw()
    end
end)

return Controls
