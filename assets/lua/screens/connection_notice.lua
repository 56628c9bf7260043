-- A notice in the middle of the window for a game the network holds up: what is wrong, a
-- countdown to the next try, and a button to try at once. One notice at a time; a newer one
-- replaces the text and the button's action.

local nineSliceButton = require("lua.widgets.nine_slice_button")
local stage = require("lua.stage")

local FONT = "Arial"
local PANEL_SIZE = Size(560, 190)
local PANEL_COLOUR = Color4B(20, 30, 24, 225)
local TITLE_SIZE, DETAIL_SIZE = 30, 20
local TITLE_Y, DETAIL_Y, BUTTON_Y = 150, 108, 48
local BUTTON_SIZE = Size(200, 56)
local BUTTON_LABEL_SIZE = 24
local NOTICE_Z = 95  -- above the table and its controls, below the lobby

local Notice = { root = nil, title = nil, detail = nil, buttonLabel = nil, onTap = nil, shownKind = nil }

local log = require("lua.log").named("connection_notice")

local function label(text, size, y)
    local made = LabelTTF:create(text, FONT, size)
    made:setAnchorPoint(Point(0.5, 0.5))
    made:setPosition(PANEL_SIZE.width / 2, y)
    return made
end

local function build()
    local parent = stage()
    if parent == nil then return false end
    local win = Director:getInstance():getWinSize()
    local root = LayerColor:create(PANEL_COLOUR, PANEL_SIZE.width, PANEL_SIZE.height)
    root:setPosition((win.width - PANEL_SIZE.width) / 2, (win.height - PANEL_SIZE.height) / 2)
    Notice.title = label("", TITLE_SIZE, TITLE_Y)
    Notice.detail = label("", DETAIL_SIZE, DETAIL_Y)
    root:addChild(Notice.title)
    root:addChild(Notice.detail)
    local item, buttonLabel = nineSliceButton(BUTTON_SIZE, "", BUTTON_LABEL_SIZE, function()
        log.info(Notice.buttonLabel:getString() .. " tapped")
        if Notice.onTap then Notice.onTap() end
    end)
    if item then
        local menu = Menu:create()
        menu:addChild(item)
        menu:setPosition(PANEL_SIZE.width / 2, BUTTON_Y)
        root:addChild(menu)
        Notice.buttonLabel = buttonLabel
    end
    parent:addChild(root, NOTICE_Z)
    Notice.root = root
    return true
end

-- kind names the notice for the log and for hide(kind); detail may change with setDetail.
function Notice.show(kind, title, detail, buttonText, onTap)
    if Notice.root ~= nil and not Notice.root:isRunning() then Notice.root = nil end
    if Notice.root == nil and not build() then return false end
    Notice.title:setString(title)
    Notice.detail:setString(detail)
    if Notice.buttonLabel then Notice.buttonLabel:setString(buttonText) end
    Notice.onTap = onTap
    Notice.root:setVisible(true)
    if Notice.shownKind ~= kind then log.info(kind .. " shown: " .. title .. " / " .. detail) end
    Notice.shownKind = kind
    return true
end

function Notice.setDetail(detail)
    if Notice.root then Notice.detail:setString(detail) end
end

function Notice.isShown(kind)
    return Notice.shownKind ~= nil and (kind == nil or Notice.shownKind == kind)
end

-- Hides the notice when it is of this kind (any kind without one).
function Notice.hide(kind)
    if Notice.shownKind == nil or (kind ~= nil and Notice.shownKind ~= kind) then return end
    log.info(Notice.shownKind .. " hidden")
    Notice.shownKind = nil
    Notice.onTap = nil
    if Notice.root then Notice.root:setVisible(false) end
end

return Notice
