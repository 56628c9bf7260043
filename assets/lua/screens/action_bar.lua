-- The player's turn: along the bottom of the table, "Fold", "Check" or "Call <amount>", and
-- "Bet <amount>" or "Raise to <amount>" with the amount chosen on the bet slider above them; a
-- call or a raise that takes the whole stack reads "All in <amount>".
-- The bar comes up when a table state says the player is to speak, goes away when the turn
-- passes, the hand ends or the player leaves the table, and goes away at once on a tap, so a
-- second tap cannot send the action twice. An action the server refuses brings the bar back for
-- the same turn, with the server's reason above it. The script events "turn_started" {state}
-- and "turn_ended" {} tell the other screens when the bar comes up and goes.

local BetSlider = require("lua.widgets.bet_slider")
local nineSliceButton = require("lua.widgets.nine_slice_button")
local Cover = require("lua.screen_cover")
local TurnActions = require("lua.turn_actions")
local stage = require("lua.stage")
local Model = require("lua.table_model")
local Bits = require("lua.bits")
local OwnSeat = require("lua.own_seat")
local Zones = require("lua.table_zones")
local Amounts = require("lua.amounts")
local protocol = require("generated.protocol")

-- The betting bits the server puts into a player's allowed_actions.
local CHECK, BET, CALL, RAISE, FOLD = protocol.action_type.CHECK, protocol.action_type.BET,
    protocol.action_type.CALL, protocol.action_type.RAISE, protocol.action_type.FOLD
local ACTION_NAMES = { [CHECK] = "check", [BET] = "bet", [CALL] = "call", [RAISE] = "raise", [FOLD] = "fold" }

local LABEL_SIZE = 24

-- The bar's zone of the bottom band: the buttons' row at y 40, the slider's above it and the
-- reason for a refused action along the zone's top edge.
local ZONE = Zones.bar()
local BAR_LEFT = ZONE[1]
local BAR_WIDTH = ZONE[3]
local BUTTON_SIZE = Size(180, 56)
local BUTTON_Y = 40
local SLIDER_Y = 92
local REASON_SIZE = 16
local REASON_Y = ZONE[2] + ZONE[4] - REASON_SIZE / 2 - 2
local REASON_COLOUR = Color3B(255, 170, 120)
local MAX_REASON_BYTES = 64
local BAR_Z = 30

-- The bar's widgets, which the tests and the log look at.
local Bar = {
    slider = nil,
    buttons = {},    -- fold, passive (check or call), aggressive (bet or raise): { item, label, action }
    reason = nil,    -- the label of the reason the server refused the last action
}

local barRoot = nil      -- the bar's node, made on the first turn
local reasonLabel = nil  -- the reason the server refused the last action
local shownState = nil   -- the table state of the turn being shown
local shownChoices = nil -- what the bar offers in it (Bar.choicesFor)
local lastState = nil    -- the newest table state, the player's turn or not
local refusedTurn = nil  -- the turn whose action was refused
local sentTurn = nil     -- the turn an action was sent for; it is not offered again
local preactionTurn = nil -- the turn the server plays from a pre-action

local log = require("lua.log").named("action_bar")

local digits = Amounts.digits

local function number(value)
    return type(value) == "number" and value or 0
end

-- What the bar offers in a table state: nil when it is not the player's turn, else the three
-- buttons' actions (nil for one the player may not make), the amount a call costs, whether
-- that call is all the player has, and the player's entry in the state.
function Bar.choicesFor(state, playerId)
    local me = Model.turnOf(state, playerId)
    if me == nil then return nil end
    local allowed = me.allowed_actions
    local toCall = TurnActions.owed(state, me)
    local choices = {
        fold = Bits.has(allowed, FOLD) and FOLD or nil,
        passive = Bits.has(allowed, CHECK) and CHECK or (Bits.has(allowed, CALL) and CALL or nil),
        aggressive = Bits.has(allowed, BET) and BET or (Bits.has(allowed, RAISE) and RAISE or nil),
        toCall = toCall,
        callIsAllIn = toCall > 0 and toCall >= number(me.stack),
        me = me,
    }
    if not (choices.fold or choices.passive or choices.aggressive) then return nil end
    return choices
end

local function passiveLabel(choices)
    if choices.passive == CHECK then return "Check" end
    if choices.callIsAllIn then return "All in " .. Amounts.text(choices.toCall) end
    return "Call " .. Amounts.text(choices.toCall)
end

local function aggressiveLabel(action, slider)
    local amount = Amounts.text(slider:amount())
    if slider:isAtTop() then return "All in " .. amount end
    if action == BET then return "Bet " .. amount end
    return "Raise to " .. amount
end

local function actionButton(onTap)
    local item, label = nineSliceButton(BUTTON_SIZE, "", LABEL_SIZE, onTap)
    if item == nil then return nil end
    return { item = item, label = label }
end

local function hide()
    if barRoot then barRoot:setVisible(false) end
    local wasShown = shownState ~= nil
    shownState, shownChoices = nil, nil
    if wasShown then App.post("turn_ended", {}) end
end

local function send(button)
    local state, choices, action = shownState, shownChoices, button.action
    if state == nil or action == nil then return end
    local streetTotal = Bar.slider:amount()
    sentTurn = Model.turnKey(state)
    hide()
    if (action == BET or action == RAISE) and Bar.slider.used then
        log.info("bet " .. digits(streetTotal) .. " through the slider")
    end
    log.info(ACTION_NAMES[action] .. " sent (amount " ..
        digits(TurnActions.amountFor(state, choices.me, action, streetTotal)) .. ")")
    TurnActions.send(state, choices.me, action, streetTotal)
end

local function refreshAggressiveLabel()
    local button = Bar.buttons[3]
    if button.action then button.label:setString(aggressiveLabel(button.action, Bar.slider)) end
end

local function build()
    local parent = stage()
    if parent == nil then return false end
    local root = Node:create()
    local menu = Menu:create()
    menu:setPosition(0, 0)
    root:addChild(menu)
    local step = BAR_WIDTH / 3
    for i = 1, 3 do
        local button
        button = actionButton(function() send(button) end)
        if button == nil then return false end
        button.item:setPosition(BAR_LEFT + step * (i - 0.5), BUTTON_Y)
        menu:addChild(button.item)
        Bar.buttons[i] = button
    end
    local slider = BetSlider.create({ onChange = refreshAggressiveLabel })
    if slider == nil then return false end
    slider.node:setPosition(BAR_LEFT + (BAR_WIDTH - BetSlider.WIDTH) / 2, SLIDER_Y - BetSlider.HEIGHT / 2)
    root:addChild(slider.node, 1)
    local reason = LabelTTF:create("", "Arial", REASON_SIZE)
    reason:setAnchorPoint(Point(0.5, 0.5))
    reason:setColor(REASON_COLOUR)
    reason:setPosition(BAR_LEFT + BAR_WIDTH / 2, REASON_Y)
    root:addChild(reason, 1)
    reasonLabel = reason
    Bar.reason = reason
    parent:addChild(root, BAR_Z)
    barRoot, Bar.slider = root, slider
    return true
end

local function offer(button, action, label)
    button.action = action
    button.item:setVisible(action ~= nil)
    if action then button.label:setString(label) end
end

local function boardSize(state)
    local board = type(state.board) == "table" and state.board.cards
    return type(board) == "table" and #board or 0
end

local function show(state, choices)
    -- A bar left on a scene that has gone is made again on the one that runs.
    if barRoot ~= nil and not barRoot:isRunning() then barRoot = nil end
    if barRoot == nil and not build() then
        log.info("images are missing; the bar is left out")
        return
    end
    local newTurn = shownState == nil
    shownState, shownChoices = state, choices
    if newTurn then
        Bar.slider:reset()
        if Model.turnKey(state) ~= refusedTurn then reasonLabel:setString("") end
        log.info("your turn, board " .. boardSize(state) .. " cards")
    else
        Bar.slider:keepWithinEnds()
    end
    local fold, passive, aggressive = Bar.buttons[1], Bar.buttons[2], Bar.buttons[3]
    offer(fold, choices.fold, "Fold")
    offer(passive, choices.passive, choices.passive and passiveLabel(choices))
    offer(aggressive, choices.aggressive, choices.aggressive and aggressiveLabel(choices.aggressive, Bar.slider))
    Bar.slider.node:setVisible(choices.aggressive ~= nil)
    barRoot:setVisible(not Cover.isCovered())
    if newTurn then App.post("turn_started", { state = state }) end
end

-- A turn the server plays from the player's pre-action is not offered: it is gone at once.
local function playedByPreaction(state, choices)
    local preaction = OwnSeat.preactionToPlay(choices.me)
    if preaction == nil then return false end
    local turn = Model.turnKey(state)
    if preactionTurn ~= turn then
        preactionTurn = turn
        log.info("the server plays pre-action " .. preaction .. " for this turn")
    end
    return true
end

-- Follows one table state: the bar for the player's turn, or none.
function Bar.update(state, playerId)
    lastState = state
    local choices = Bar.choicesFor(state, playerId)
    if choices == nil or playedByPreaction(state, choices) then
        hide()
    elseif Model.turnKey(state) ~= sentTurn then
        show(state, choices)
    end
end

-- The server's reason, cut to what the bar's width holds, never inside a UTF-8 sequence.
local function shortened(reason)
    if #reason <= MAX_REASON_BYTES then return reason end
    local cut = MAX_REASON_BYTES
    while cut > 0 and reason:byte(cut + 1) >= 0x80 and reason:byte(cut + 1) < 0xC0 do cut = cut - 1 end
    return reason:sub(1, cut) .. "..."
end

-- The server refused the action sent: the turn is offered again while the newest state still
-- gives it to the player, with the reason the server gave.
local function onActionRefused(reason, playerId)
    local state = lastState
    if state == nil or Model.turnKey(state) ~= sentTurn then return end
    sentTurn = nil
    refusedTurn = Model.turnKey(state)
    log.info("action refused: " .. reason)
    Bar.update(state, playerId)
    if reasonLabel and shownState ~= nil then reasonLabel:setString(shortened(reason)) end
end

function Bar.reasonShown()
    return reasonLabel ~= nil and Bar.isShown() and reasonLabel:getString() or ""
end

function Bar.isShown()
    return barRoot ~= nil and barRoot:isVisible()
end

-- The labels of the buttons on show, left to right (for tests and the log).
function Bar.labels()
    local labels = {}
    if not Bar.isShown() then return labels end
    for _, button in ipairs(Bar.buttons) do
        if button.action then labels[#labels + 1] = button.label:getString() end
    end
    return labels
end

App.addListener(function(command, data)
    if command == "POKER_MESSAGE" and type(data) == "table" and data.name == "pb_table_state" then
        Bar.update(data.message, tonumber(LuaBridge:getPlayerID()))
    elseif command == "action_refused" and type(data) == "table" then
        onActionRefused(tostring(data.reason), tonumber(LuaBridge:getPlayerID()))
    elseif command == "table_left" or command == "SOCKET_DISCONNECTED" then
        hide()
    elseif command == "cover_changed" and barRoot ~= nil then
        barRoot:setVisible(shownState ~= nil and not data.covered)
    end
end)

return Bar
