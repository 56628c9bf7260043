-- The chat panel over the right of the table (the "chat" zone of lua/table_zones.lua): a row
-- of filters along its top ("All", "Chat", "Dealer"), the last lines above its edit field,
-- newest at the bottom, and the field along its bottom. A drag over the lines scrolls them a
-- line at a time. The panel takes the touches inside its zone only; its edit field asks after
-- every other control, so a button of the table outside the panel keeps its taps while the
-- field is open.

local Zones = require("lua.table_zones")
local shownInScene = require("lua.widgets.shown_in_scene")
local ChatLog = require("lua.chat_log")
local nineSliceButton = require("lua.widgets.nine_slice_button")

local FONT = "Arial"
local LINE_FONT_SIZE = 18
local LINE_GAP = 4
local PADDING = 8
local FILTER_ROW_HEIGHT = 44
local FILTER_SIZE = Size(100, 36)
local FILTER_LABEL_SIZE = 20
local FILTERS = { { "all", "All" }, { "chat", "Chat" }, { "dealer", "Dealer" } }
local FIELD_HEIGHT = 52
local FIELD_FONT_SIZE = 22
local FIELD_TEXT_HEIGHT = 30
local FIELD_MAX_LENGTH = 80
local CANCEL_SCALE = 0.3
local CANCEL_WIDTH = 48
local CURSOR_WIDTH = 2
local CURSOR_HEIGHT = 24
-- A finger's travel that scrolls the lines by one.
local SCROLL_STEP = 20

local BACKGROUND_COLOUR = Color3B(24, 18, 12)
local FIELD_COLOUR = Color3B(44, 34, 22)
local PLAYER_COLOUR = Color3B(250, 240, 220)
local DEALER_COLOUR = Color3B(255, 196, 84)
local FILTER_CHOSEN_COLOUR = Color3B(140, 20, 20)
local FILTER_COLOUR = Color3B(60, 36, 8)
local HINT_COLOUR = Color3B(150, 140, 120)

-- Before the field (which takes every touch it is asked about) and after the menus, whose
-- buttons inside the panel (the filters) answer first.
local PANEL_TOUCH_PRIORITY = -120
-- After every control of the table's screens.
local FIELD_TOUCH_PRIORITY = 10

local ChatPanel = {}
ChatPanel.__index = ChatPanel
ChatPanel.PLAYER_COLOUR = PLAYER_COLOUR
ChatPanel.DEALER_COLOUR = DEALER_COLOUR

local log = require("lua.log").named("chat_panel")

local function whiteBar(width, height, colour)
    local bar = Sprite:create("images/white.png")
    if bar == nil then return nil end
    local size = bar:getContentSize()
    bar:setScaleX(width / size.width)
    bar:setScaleY(height / size.height)
    bar:setColor(colour)
    return bar
end

local function contains(rect, x, y)
    return x >= rect[1] and x <= rect[1] + rect[3] and y >= rect[2] and y <= rect[2] + rect[4]
end

-- The parts of the panel in its own coordinates (origin at its bottom left).
local function layOut(width, height)
    local linesBottom = FIELD_HEIGHT + PADDING
    return {
        width = width,
        height = height,
        field = { 0, 0, width, FIELD_HEIGHT },
        filters = { 0, height - FILTER_ROW_HEIGHT, width, FILTER_ROW_HEIGHT },
        lines = { PADDING, linesBottom, width - 2 * PADDING, height - FILTER_ROW_HEIGHT - linesBottom },
    }
end

function ChatPanel:buildField()
    local parts = self.parts
    local fieldWidth = parts.width - 2 * PADDING
    local background = whiteBar(fieldWidth, FIELD_HEIGHT - PADDING, FIELD_COLOUR)
    local cursor = whiteBar(CURSOR_WIDTH, CURSOR_HEIGHT, PLAYER_COLOUR)
    local cancel = nineSliceButton(Size(CANCEL_WIDTH / CANCEL_SCALE, CANCEL_WIDTH / CANCEL_SCALE), "X", 60,
        function() end)
    if background == nil or cursor == nil or cancel == nil then return nil end
    cancel:setScale(CANCEL_SCALE)
    local middle = (FIELD_HEIGHT - PADDING) / 2 + PADDING / 2
    local textRect = Rect(PADDING * 2, middle - FIELD_TEXT_HEIGHT / 2, fieldWidth - CANCEL_WIDTH - 2 * PADDING,
        FIELD_TEXT_HEIGHT)
    -- The field moves to the keyboard's top edge when the keyboard shows; placed in the panel's
    -- own coordinates, it sits at the panel's bottom over a keyboard that covers nothing of the
    -- screen and rides up with one that does.
    local field = MFEditField:createWithBackground(background, Point(parts.width / 2, PADDING / 2), cancel,
        Point(parts.width - PADDING - CANCEL_WIDTH / 2, middle), nil, Point(0, 0), cursor, textRect, FONT,
        FIELD_FONT_SIZE, function(text) self:onFieldClosed(text) end)
    if field == nil then return nil end
    field:setPlaceholderText("Say something to the table")
    field:setMaxLength(FIELD_MAX_LENGTH)
    field:setFontColor(PLAYER_COLOUR.r, PLAYER_COLOUR.g, PLAYER_COLOUR.b)
    field:setTouchPriority(FIELD_TOUCH_PRIORITY)
    return field
end

function ChatPanel:buildFilters()
    local menu = Menu:create()
    menu:setPosition(0, 0)
    local parts = self.parts
    local step = parts.width / #FILTERS
    local y = parts.filters[2] + FILTER_ROW_HEIGHT / 2
    for i, filter in ipairs(FILTERS) do
        local name = filter[1]
        local item, label = nineSliceButton(FILTER_SIZE, filter[2], FILTER_LABEL_SIZE,
            function() self:setFilter(name) end)
        if item == nil then return nil end
        item:setPosition(step * (i - 0.5), y)
        menu:addChild(item)
        self.filterLabels[name] = label
    end
    return menu
end

function ChatPanel:build(parent, z)
    local zone = Zones.chat()
    self.zone = zone
    self.parts = layOut(zone[3], zone[4])
    local root = Layer:create()
    root:setPosition(zone[1], zone[2])
    local background = whiteBar(zone[3], zone[4], BACKGROUND_COLOUR)
    local field = self:buildField()
    local filters = self:buildFilters()
    if background == nil or field == nil or filters == nil then return false end
    background:setAnchorPoint(Point(0, 0))
    root:addChild(background)
    self.linesNode = Node:create()
    root:addChild(self.linesNode, 1)
    root:addChild(filters, 2)
    root:addChild(field, 3)
    local hint = LabelTTF:create("Tap here to chat", FONT, LINE_FONT_SIZE)
    hint:setColor(HINT_COLOUR)
    hint:setAnchorPoint(Point(0, 0.5))
    hint:setPosition(PADDING * 2, FIELD_HEIGHT / 2)
    root:addChild(hint, 2)
    self.hint = hint
    root:registerScriptTouchHandler(function(event, x, y) return self:onTouch(event, x, y) end, false,
        PANEL_TOUCH_PRIORITY, true)
    root:setTouchEnabled(true)
    root:setVisible(false)
    parent:addChild(root, z)
    self.root, self.field = root, field
    return true
end

-- A new panel on `parent` at z order `z`, hidden; nil when its images are missing.
-- options.onSend(text) gets each line the player enters.
function ChatPanel.create(parent, z, options)
    local panel = setmetatable({
        onSend = options and options.onSend or function() end,
        filter = "all",
        offset = 0,           -- lines scrolled back from the newest
        lines = {},           -- what the filter lets through, oldest first
        shown = {},           -- the lines drawn, bottom first: { line, label }
        filterLabels = {},
        drag = nil,
    }, ChatPanel)
    if not panel:build(parent, z) then
        log.error("images are missing; the chat panel is left out")
        return nil
    end
    panel:refreshFilterLabels()
    return panel
end

function ChatPanel:isShown()
    return self.root:isVisible()
end

function ChatPanel:show()
    self.root:setVisible(true)
    self:redraw()
end

function ChatPanel:hide()
    self:closeField()
    self.root:setVisible(false)
end

-- The field shows while it is active; the keyboard going away closes it too.
function ChatPanel:isFieldOpen()
    return self.field:isVisible()
end

function ChatPanel:refreshHint()
    self.hint:setVisible(not self:isFieldOpen())
end

function ChatPanel:openField()
    if not self:isShown() or self:isFieldOpen() then return end
    self.field:setIsActive(true)
    self:refreshHint()
    log.info("field opened")
end

function ChatPanel:closeField()
    if not self:isFieldOpen() then return end
    self.field:setIsActive(false)
    self:refreshHint()
    log.info("field closed")
end

-- Return (with the text) or cancel (with "") closed the field.
function ChatPanel:onFieldClosed(text)
    self:refreshHint()
    log.info("field closed")
    if text ~= "" then self.onSend(text) end
end

function ChatPanel:refreshFilterLabels()
    for name, label in pairs(self.filterLabels) do
        label:setColor(name == self.filter and FILTER_CHOSEN_COLOUR or FILTER_COLOUR)
    end
end

function ChatPanel:setFilter(name)
    if ChatLog.FILTERS[name] == nil then return end
    self.filter = name
    self.offset = 0
    self:refreshFilterLabels()
    log.info("showing " .. name)
    if self.source then self:setLines(self.source) end
end

-- The log's lines through the panel's filter; a reader scrolled back keeps their place as a
-- new line (`added`) comes.
function ChatPanel:setLines(chatLog, added)
    self.source = chatLog
    self.lines = ChatLog.linesFor(chatLog, self.filter)
    if added and self.offset > 0 and self.lines[#self.lines] == added then self.offset = self.offset + 1 end
    self:clampOffset()
    self:redraw()
end

function ChatPanel:clampOffset()
    self.offset = math.max(0, math.min(self.offset, #self.lines - 1))
end

function ChatPanel:scrollBy(count)
    local before = self.offset
    self.offset = self.offset + count
    self:clampOffset()
    if self.offset ~= before then self:redraw() end
end

local function lineLabel(line, width)
    local label = LabelTTF:create(ChatLog.textOf(line), FONT, LINE_FONT_SIZE, Size(width, 0), kTextAlignmentLeft)
    label:setAnchorPoint(Point(0, 0))
    label:setColor(line.kind == ChatLog.DEALER and DEALER_COLOUR or PLAYER_COLOUR)
    return label
end

-- Draws the lines that fit from the bottom up, the newest not scrolled past at the bottom; one
-- that would reach above the lines' area is left out rather than drawn over the filters.
function ChatPanel:redraw()
    self.linesNode:removeAllChildrenWithCleanup(true)
    self.shown = {}
    if not self:isShown() then return end
    local area = self.parts.lines
    local top = area[2] + area[4]
    local y = area[2]
    for i = #self.lines - self.offset, 1, -1 do
        local line = self.lines[i]
        local label = lineLabel(line, area[3])
        local height = label:getContentSize().height
        if y + height > top then break end
        label:setPosition(area[1], y)
        self.linesNode:addChild(label)
        self.shown[#self.shown + 1] = { line = line, label = label }
        y = y + height + LINE_GAP
    end
end

-- Whether a line is among those drawn now.
function ChatPanel:isDrawn(line)
    for _, entry in ipairs(self.shown) do
        if entry.line == line then return true end
    end
    return false
end

function ChatPanel:isShownInScene()
    return shownInScene(self.root)
end

-- Touches inside the panel but off its buttons: a drag over the lines scrolls them, a tap on
-- the closed field opens it. Outside the panel nothing is taken.
function ChatPanel:onTouch(event, x, y)
    if event == "began" then
        if not self:isShownInScene() then return false end
        self:refreshHint()
        local here = self.root:convertToNodeSpace(Point(x, y))
        if not contains({ 0, 0, self.parts.width, self.parts.height }, here.x, here.y) then return false end
        -- The open field takes its own touches.
        if contains(self.parts.field, here.x, here.y) then
            if self:isFieldOpen() then return false end
            self.drag = { tapOnField = true }
            return true
        end
        self.drag = { y = here.y, travelled = 0 }
        return true
    end
    local drag = self.drag
    if drag == nil then return true end
    if event == "moved" and drag.y then
        local here = self.root:convertToNodeSpace(Point(x, y))
        -- Pulling the lines down brings the older ones into view.
        local travel = (drag.y - here.y) / SCROLL_STEP
        local steps = travel >= 0 and math.floor(travel) or -math.floor(-travel)
        if steps ~= 0 then
            drag.y = drag.y - steps * SCROLL_STEP
            self:scrollBy(steps)
        end
    elseif event == "ended" then
        self.drag = nil
        if drag.tapOnField then self:openField() end
    elseif event == "cancelled" then
        self.drag = nil
    end
    return true
end

-- Lets go of what the panel drew.
function ChatPanel:remove()
    self:closeField()
    self.root:removeFromParentAndCleanup(true)
end

return ChatPanel
