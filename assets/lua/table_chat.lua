-- The chat at the table: a "Chat" button in the corner of the table screen opens a text field
-- over the keyboard; return sends the line to the table through the script API, and the lines
-- the table sends back (the player's own among them) are logged as they arrive.

local Cover = require("lua.screen_cover")

local FONT = "Arial"
local FONT_SIZE = 28
local MAX_CHAT_LENGTH = 80
local FIELD_WIDTH = 760
local FIELD_HEIGHT = 60
local TEXT_HEIGHT = 40
local BUTTON_SCALE = 0.6
-- The button's centre from the right edge: the far right of the bottom band, clear of the action bar.
local BUTTON_RIGHT_MARGIN = 86
local BUTTON_BOTTOM_MARGIN = 50
local CURSOR_WIDTH = 3
local CURSOR_HEIGHT = 30
local CHAT_LAYER_Z = 20
local TEXT_COLOUR = { 250, 240, 220 }

local Chat = { field = nil, scene = nil, linesSent = 0 }

local log = require("lua.log").named("table_chat")

local function sendLine(text)
    if text == "" then
        log.info("chat closed without a line")
        return
    end
    Chat.linesSent = Chat.linesSent + 1
    log.info("sending chat line: " .. text)
    LuaBridge:sendChat(text)
end

local function labelledButton(text, onTap)
    local normal = Sprite:create("images/button.png")
    local pressed = Sprite:create("images/button.png")
    if normal == nil or pressed == nil then return nil end
    pressed:setColor(Color3B(180, 150, 100))
    local item = MenuItemSprite:create(normal, pressed)
    local size = item:getContentSize()
    local label = LabelTTF:create(text, FONT, 34)
    label:setAnchorPoint(Point(0.5, 0.5))
    label:setPosition(size.width / 2, size.height / 2)
    label:setColor(Color3B(60, 36, 8))
    item:addChild(label, 1)
    item:registerScriptTapHandler(onTap)
    return item
end

-- The white square, stretched to the size asked for.
local function whiteBar(width, height, colour)
    local bar = Sprite:create("images/white.png")
    if bar == nil then return nil end
    local size = bar:getContentSize()
    bar:setScaleX(width / size.width)
    bar:setScaleY(height / size.height)
    bar:setColor(colour)
    return bar
end

local function buildField(win)
    local background = whiteBar(FIELD_WIDTH, FIELD_HEIGHT, Color3B(30, 22, 14))
    local cursor = whiteBar(CURSOR_WIDTH, CURSOR_HEIGHT, Color3B(250, 240, 220))
    local cancel = labelledButton("X", function() end)
    if background == nil or cursor == nil or cancel == nil then
        log.error("images are missing; the chat is left out")
        return nil
    end
    cancel:setScale(0.4)
    local left = (win.width - FIELD_WIDTH) / 2
    local textRect = Rect(left + 20, (FIELD_HEIGHT - TEXT_HEIGHT) / 2, FIELD_WIDTH - 120, TEXT_HEIGHT)
    local field = MFEditField:createWithBackground(background, Point(win.width / 2, 0), cancel,
        Point(left + FIELD_WIDTH - 40, FIELD_HEIGHT / 2), nil, Point(0, 0), cursor, textRect, FONT, FONT_SIZE,
        sendLine)
    field:setPlaceholderText("Say something to the table")
    field:setMaxLength(MAX_CHAT_LENGTH)
    field:setFontColor(TEXT_COLOUR[1], TEXT_COLOUR[2], TEXT_COLOUR[3])
    return field
end

local function openField()
    if Chat.field then
        log.info("chat opened")
        Chat.field:setIsActive(true)
    end
end

-- Puts the button and the field on the scene that runs now, once per scene.
local function showOnRunningScene()
    local director = Director:getInstance()
    local scene = director:getRunningScene()
    if scene == nil or scene == Chat.scene then return end
    local win = director:getWinSize()
    local field = buildField(win)
    local button = labelledButton("Chat", openField)
    if field == nil or button == nil then return end
    button:setScale(BUTTON_SCALE)
    local menu = Menu:create()
    menu:addChild(button)
    menu:setPosition(win.width - BUTTON_RIGHT_MARGIN, BUTTON_BOTTOM_MARGIN)
    local layer = Layer:create()
    layer:addChild(menu)
    layer:addChild(field, 1)
    layer:setVisible(not Cover.isCovered())
    scene:addChild(layer, CHAT_LAYER_Z)
    Chat.field = field
    Chat.scene = scene
    Chat.layer = layer
    log.info("chat button shown")
end

local function onPokerMessage(data)
    if type(data) ~= "table" then return end
    if data.name == "pb_table_state" then
        showOnRunningScene()
    elseif data.name == "pb_sc_chat" then
        local line = data.message or {}
        log.info("chat from " .. tostring(line.player_name or line.player_id) .. ": " .. tostring(line.text))
    end
end

App.addListener(function(command, data)
    if command == "SOCKET_CONNECTED" then
        showOnRunningScene()
    elseif command == "POKER_MESSAGE" then
        onPokerMessage(data)
    elseif command == "cover_changed" and Chat.layer then
        Chat.layer:setVisible(not data.covered)
    end
end)

log.info("loaded")
return Chat
