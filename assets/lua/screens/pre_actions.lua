-- What the player may choose ahead of their turn while others act in a hand they are in: tick
-- boxes "Check/Fold", "Check" and "Call any" in the action bar's zone, one ticked at a time.
-- A tick goes to the server at once, which plays it when the turn comes; tapping the ticked box
-- again takes it back. The boxes clear when the turn comes or the hand ends, and follow what
-- the server says it keeps (it drops "Check" when the street's bet changes).

local nineSliceButton = require("lua.widgets.nine_slice_button")
local Cover = require("lua.screen_cover")
local TurnActions = require("lua.turn_actions")
local OwnSeat = require("lua.own_seat")
local Model = require("lua.table_model")
local Zones = require("lua.table_zones")
local Bits = require("lua.bits")
local stage = require("lua.stage")
local protocol = require("generated.protocol")

local NO_ACTION = protocol.action_type.NO_ACTION
local OKAY = protocol.code.OKAY

local BOXES = {
    { action = protocol.action_type.PRECHECKFOLD, text = "Check/Fold" },
    { action = protocol.action_type.PRECHECK, text = "Check" },
    { action = protocol.action_type.PRECALL, text = "Call any" },
}

-- The boxes sit in the row of the bar's bet slider, not over its buttons: a tap meant for a box
-- as the turn comes then moves the slider at worst, and never sends a call or a raise.
local ZONE = Zones.bar()
local BOX_SIZE = Size(180, 40)
local BOX_Y = 92
local LABEL_SIZE = 18
local LABEL_SHIFT = 14          -- the label sits right of the tick square
local TICK_SIZE, TICK_FILL = 26, 16
local TICK_X = 26
local TICK_BORDER = Color3B(60, 36, 8)
local TICK_COLOUR = Color3B(40, 150, 60)
local TICK_EMPTY = Color3B(250, 240, 220)
local ROOT_Z = 30
local WHITE_IMAGE = "images/white.png"

local PreActions = {
    boxes = {},          -- { item, fill, action, text } in the order of BOXES
    root = nil,
}

local ticked = NO_ACTION  -- the box ticked, as the action it sends
local tickedHand = nil    -- the hand the tick belongs to
local awaitedId = nil     -- the message id of the tick on its way, whose answer is awaited
local serverChoice = NO_ACTION -- what the newest state says the server keeps for the player
local lastState = nil
local offered = false

local log = require("lua.log").named("pre_actions")

local function textOf(action)
    for _, box in ipairs(BOXES) do
        if box.action == action then return box.text end
    end
    return nil
end

local function showTicks()
    for _, box in ipairs(PreActions.boxes) do
        box.fill:setColor(box.action == ticked and TICK_COLOUR or TICK_EMPTY)
    end
end

local function setTicked(action, why)
    if action == ticked then return end
    ticked = action
    log.info((textOf(action) or "none") .. " ticked (" .. why .. ")")
    if PreActions.root then showTicks() end
end

local function square(size, colour)
    local sprite = Sprite:create(WHITE_IMAGE)
    if sprite == nil then return nil end
    local content = sprite:getContentSize()
    sprite:setScaleX(size / content.width)
    sprite:setScaleY(size / content.height)
    sprite:setColor(colour)
    return sprite
end

local function choose(action)
    local wanted = ticked == action and NO_ACTION or action
    local id = TurnActions.sendTableAction(lastState, wanted)
    if id == 0 then return end
    awaitedId = id
    tickedHand = OwnSeat.handId(lastState)
    setTicked(wanted, "tapped")
end

local function makeBox(choice)
    local item, label = nineSliceButton(BOX_SIZE, choice.text, LABEL_SIZE, function() choose(choice.action) end)
    local border, fill = square(TICK_SIZE, TICK_BORDER), square(TICK_FILL, TICK_EMPTY)
    if item == nil or border == nil or fill == nil then return nil end
    local size = item:getContentSize()
    label:setPositionX(size.width / 2 + LABEL_SHIFT)
    border:setPosition(TICK_X, size.height / 2)
    fill:setPosition(TICK_X, size.height / 2)
    item:addChild(border, 1)
    item:addChild(fill, 2)
    return { item = item, fill = fill, action = choice.action, text = choice.text }
end

local function build()
    local parent = stage()
    if parent == nil then return false end
    local root = Node:create()
    local menu = Menu:create()
    menu:setPosition(0, 0)
    root:addChild(menu)
    local step = ZONE[3] / #BOXES
    local boxes = {}
    for i, choice in ipairs(BOXES) do
        local box = makeBox(choice)
        if box == nil then return false end
        box.item:setPosition(ZONE[1] + step * (i - 0.5), BOX_Y)
        menu:addChild(box.item)
        boxes[i] = box
    end
    parent:addChild(root, ROOT_Z)
    PreActions.root, PreActions.boxes = root, boxes
    showTicks()
    return true
end

local function showBoxes(allowed)
    if PreActions.root ~= nil and not PreActions.root:isRunning() then PreActions.root = nil end
    if PreActions.root == nil and not build() then
        log.info("images are missing; the boxes are left out")
        return
    end
    for _, box in ipairs(PreActions.boxes) do box.item:setVisible(Bits.has(allowed, box.action)) end
    PreActions.root:setVisible(not Cover.isCovered())
end

local function hideBoxes()
    if PreActions.root then PreActions.root:setVisible(false) end
end

-- Boxes are offered while another seat speaks in a hand the player can still act in, as far as
-- the server allows pre-actions to them.
local function offeredTo(state, me)
    if me == nil or not OwnSeat.canStillAct(me) or Model.turnOf(state, me.id) ~= nil then return false end
    if type(state.speaking) ~= "number" or state.speaking < 0 then return false end
    for _, box in ipairs(BOXES) do
        if Bits.has(me.allowed_actions, box.action) then return true end
    end
    return false
end

local function followServer(me)
    local kept = type(me.preaction_state) == "number" and me.preaction_state or NO_ACTION
    serverChoice = textOf(kept) and kept or NO_ACTION
    if awaitedId == nil and serverChoice ~= ticked then setTicked(serverChoice, "as the server keeps it") end
end

function PreActions.update(state, playerId)
    lastState = state
    local me = OwnSeat.entry(state, playerId)
    local hand = OwnSeat.handId(state)
    if ticked ~= NO_ACTION and hand ~= tickedHand then
        awaitedId = nil
        setTicked(NO_ACTION, "the hand ended")
    end
    if me ~= nil and Model.turnOf(state, playerId) ~= nil and ticked ~= NO_ACTION then
        awaitedId = nil
        setTicked(NO_ACTION, "the turn came")
    end
    offered = offeredTo(state, me)
    if not offered then
        hideBoxes()
        return
    end
    followServer(me)
    tickedHand = hand
    showBoxes(me.allowed_actions)
end

local function onResponse(response)
    if awaitedId == nil or response.message_id ~= awaitedId then return end
    awaitedId = nil
    if response.response_code ~= OKAY then
        log.info("the server did not take it: " .. tostring(response.response_msg))
        setTicked(serverChoice, "refused")
    end
end

local function forget()
    ticked, tickedHand, awaitedId, serverChoice, lastState, offered = NO_ACTION, nil, nil, NO_ACTION, nil, false
    hideBoxes()
end

-- The box ticked, as the action it sends (NO_ACTION for none).
function PreActions.ticked()
    return ticked
end

function PreActions.isShown()
    return PreActions.root ~= nil and PreActions.root:isVisible()
end

-- The texts of the boxes on show, left to right (for tests and the log).
function PreActions.labels()
    local labels = {}
    if not PreActions.isShown() then return labels end
    for _, box in ipairs(PreActions.boxes) do
        if box.item:isVisible() then labels[#labels + 1] = box.text end
    end
    return labels
end

-- Loaded again while the app runs: the old boxes go; the next table state draws new ones.
function PreActions.reload(old)
    if old.root then old.root:removeFromParentAndCleanup(true) end
end

App.addListener(function(command, data)
    if command == "POKER_MESSAGE" and type(data) == "table" and type(data.message) == "table" then
        if data.name == "pb_table_state" then
            PreActions.update(data.message, tonumber(LuaBridge:getPlayerID()))
        elseif data.name == "pb_sc_response" then
            onResponse(data.message)
        end
    elseif command == "table_left" or command == "SOCKET_DISCONNECTED" then
        forget()
    elseif command == "cover_changed" and PreActions.root ~= nil then
        PreActions.root:setVisible(offered and not data.covered)
    end
end)

return PreActions
