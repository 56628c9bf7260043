-- The offer to a player who has no chips left: a panel over the middle of the felt, "You are
-- out of chips", with "Rebuy AMOUNT" and "Leave table". It comes with the server's rebuy offer
-- naming the player, or when their seat shows no chips outside a hand, and goes once they have
-- chips again or leave the table. The script events "rebuy_offered" {amount, timeout} and
-- "rebuy_closed" {} tell the other modules.

local nineSliceButton = require("lua.widgets.nine_slice_button")
local Cover = require("lua.screen_cover")
local OwnSeat = require("lua.own_seat")
local Zones = require("lua.table_zones")
local Amounts = require("lua.amounts")
local stage = require("lua.stage")

local TITLE = "You are out of chips"
local LEAVE_TEXT = "Leave table"

local PANEL_WIDTH, PANEL_HEIGHT = 400, 170
local PANEL_COLOUR = Color3B(24, 16, 8)
local PANEL_OPACITY = 225
local TITLE_SIZE, TITLE_Y = 28, 50           -- from the panel's middle
local BUTTON_SIZE = Size(170, 56)
local BUTTON_LABEL_SIZE = 22
local BUTTON_Y, BUTTON_GAP = -30, 20
local TITLE_COLOUR = Color3B(250, 240, 220)
local PANEL_Z = 40                           -- over the table and its bets, under the banners
local MAX_AMOUNT = 2 ^ 53
local MAX_TIMEOUT = 24 * 3600
local MAX_REBUYERS_READ = 32
local WHITE_IMAGE = "images/white.png"

local Offer = {
    root = nil,
    panel = nil,      -- the panel's backing, the area it covers
    rebuyLabel = nil,
    buttons = {},     -- rebuy, leave: menu items
}

local shown = false
local amount = nil        -- the chips a rebuy brings, when known
local timeout = nil
local asked = false       -- the rebuy was asked for since the last offer
local buyIn = nil         -- what the player sat down with at this table

local log = require("lua.log").named("rebuy_offer")

local function wholeIn(value, low, high)
    if type(value) ~= "number" or value ~= value or value % 1 ~= 0 or value < low or value > high then return nil end
    return value
end

local function rebuyText()
    if amount == nil then return "Rebuy" end
    return "Rebuy " .. Amounts.text(amount)
end

local function rebuy()
    if asked then return end
    asked = true
    log.info("rebuy asked for" .. (amount and (" (" .. Amounts.digits(amount) .. ")") or ""))
    LuaBridge:sendSNGRebuyResponse(false, false)
end

local function leave()
    log.info("leaving the table instead of rebuying")
    require("lua.session_flow").leaveTable(function(tableId)
        log.info("left table " .. tostring(tableId))
    end)
end

local function build()
    local parent = stage()
    if parent == nil then return false end
    local backing = Sprite:create(WHITE_IMAGE)
    local rebuyItem, rebuyLabel = nineSliceButton(BUTTON_SIZE, rebuyText(), BUTTON_LABEL_SIZE, rebuy)
    local leaveItem = nineSliceButton(BUTTON_SIZE, LEAVE_TEXT, BUTTON_LABEL_SIZE, leave)
    if backing == nil or rebuyItem == nil or leaveItem == nil then return false end
    local zone = Zones.table()
    local root = Node:create()
    root:setPosition(zone[1] + zone[3] / 2, zone[2] + zone[4] / 2)
    local size = backing:getContentSize()
    backing:setScaleX(PANEL_WIDTH / size.width)
    backing:setScaleY(PANEL_HEIGHT / size.height)
    backing:setColor(PANEL_COLOUR)
    backing:setOpacity(PANEL_OPACITY)
    root:addChild(backing)
    local title = LabelTTF:create(TITLE, "Arial", TITLE_SIZE)
    title:setAnchorPoint(Point(0.5, 0.5))
    title:setColor(TITLE_COLOUR)
    title:setPosition(0, TITLE_Y)
    root:addChild(title, 1)
    local menu = Menu:create()
    menu:setPosition(0, 0)
    local offset = (BUTTON_SIZE.width + BUTTON_GAP) / 2
    rebuyItem:setPosition(-offset, BUTTON_Y)
    leaveItem:setPosition(offset, BUTTON_Y)
    menu:addChild(rebuyItem)
    menu:addChild(leaveItem)
    root:addChild(menu, 1)
    parent:addChild(root, PANEL_Z)
    Offer.root, Offer.panel, Offer.rebuyLabel = root, backing, rebuyLabel
    Offer.buttons = { rebuy = rebuyItem, leave = leaveItem }
    return true
end

local function draw()
    if not shown then
        if Offer.root then Offer.root:setVisible(false) end
        return
    end
    if Offer.root ~= nil and not Offer.root:isRunning() then Offer.root = nil end
    if Offer.root == nil and not build() then
        log.info("images are missing; the offer is left out")
        return
    end
    Offer.rebuyLabel:setString(rebuyText())
    Offer.root:setVisible(not Cover.isCovered())
end

local function open(offeredAmount, offeredTimeout)
    if offeredAmount then amount = offeredAmount end
    amount = amount or buyIn
    if offeredTimeout then timeout = offeredTimeout end
    if not shown then
        shown = true
        log.info("out of chips: offering a rebuy of " .. (amount and Amounts.digits(amount) or "the buy-in"))
        App.post("rebuy_offered", { amount = amount, timeout = timeout })
    end
    draw()
end

local function close(why)
    if not shown then return end
    shown, asked, timeout = false, false, nil
    log.info("offer closed (" .. why .. ")")
    draw()
    App.post("rebuy_closed", {})
end

local function names(list, playerId)
    if type(list) ~= "table" or playerId == nil then return false end
    for i = 1, math.min(#list, MAX_REBUYERS_READ) do
        if list[i] == playerId then return true end
    end
    return false
end

local function onRebuyOffer(message, playerId)
    if not names(message.rebuyers, playerId) then return end
    asked = false
    open(wholeIn(message.amount, 1, MAX_AMOUNT), wholeIn(message.timeout, 0, MAX_TIMEOUT))
end

local function onTableState(state, playerId)
    local me = OwnSeat.entry(state, playerId)
    if me == nil then
        close("the seat is given up")
        return
    end
    local stack = OwnSeat.stack(me)
    if buyIn == nil and stack > 0 then buyIn = wholeIn(stack, 1, MAX_AMOUNT) end
    if stack > 0 then
        close("a stack of " .. Amounts.digits(stack))
    elseif OwnSeat.isBust(me) then
        open(nil, nil)
    end
end

function Offer.isShown()
    return shown and Offer.root ~= nil and Offer.root:isVisible()
end

function Offer.rebuyText()
    return rebuyText()
end

-- Loaded again while the app runs: the old panel goes; the next message draws a new one.
function Offer.reload(old)
    if old.root then old.root:removeFromParentAndCleanup(true) end
end

App.addListener(function(command, data)
    if command == "POKER_MESSAGE" and type(data) == "table" and type(data.message) == "table" then
        local playerId = tonumber(LuaBridge:getPlayerID())
        if data.name == "pb_table_state" then
            onTableState(data.message, playerId)
        elseif data.name == "pb_sc_sng_rebuy" then
            onRebuyOffer(data.message, playerId)
        end
    elseif command == "table_left" then
        close("left the table")
        amount, buyIn = nil, nil
    elseif command == "cover_changed" then
        draw()
    end
end)

return Offer
