-- The chat at the table: a "Chat" button in the bottom-right corner of the table screen opens
-- the chat panel (lua/screens/chat_panel.lua) with the table's last lines, the players' and
-- the dealer's, and its edit field; return sends the line to the table through the script
-- API. The field closes when the player's own turn begins (unless the auto-player plays it), so
-- the turn's buttons are never under it.

local Cover = require("lua.screen_cover")
local ChatLog = require("lua.chat_log")
local ChatPanel = require("lua.screens.chat_panel")
local stage = require("lua.stage")
local nineSliceButton = require("lua.widgets.nine_slice_button")
local Autoplay = require("lua.autoplay")

local BUTTON_SIZE = Size(120, 56)
local BUTTON_LABEL_SIZE = 24
-- The button's centre from the right edge: the far right of the bottom band, clear of the action bar.
local BUTTON_RIGHT_MARGIN = 86
local BUTTON_BOTTOM_MARGIN = 50
local CHAT_LAYER_Z = 20

local Chat = { layer = nil, panel = nil, linesSent = 0, log = ChatLog.new(), namesById = {} }

local log = require("lua.log").named("table_chat")

local function sendLine(text)
    Chat.linesSent = Chat.linesSent + 1
    log.info("sending chat line: " .. text)
    LuaBridge:sendChat(text)
end

local function togglePanel()
    local panel = Chat.panel
    if panel == nil then return end
    if panel:isShown() then
        panel:hide()
        log.info("chat closed")
        return
    end
    log.info("chat opened")
    panel:setLines(Chat.log)
    panel:show()
    panel:openField()
end

local function addButton(layer, win)
    local item = nineSliceButton(BUTTON_SIZE, "Chat", BUTTON_LABEL_SIZE, togglePanel)
    if item == nil then return false end
    local menu = Menu:create()
    menu:addChild(item)
    menu:setPosition(win.width - BUTTON_RIGHT_MARGIN, BUTTON_BOTTOM_MARGIN)
    layer:addChild(menu)
    return true
end

-- Puts the button and the panel on the screens' scene, once.
local function showButton()
    local scene = stage()
    if scene == nil or (Chat.layer ~= nil and Chat.layer:isRunning()) then return end
    local layer = Layer:create()
    local panel = ChatPanel.create(layer, 1, { onSend = sendLine })
    if panel == nil or not addButton(layer, Director:getInstance():getWinSize()) then
        log.error("images are missing; the chat is left out")
        return
    end
    layer:setVisible(not Cover.isCovered())
    scene:addChild(layer, CHAT_LAYER_Z)
    Chat.layer, Chat.panel = layer, panel
    log.info("chat button shown")
end

-- A line drawn on the open panel is logged as shown.
local function addLine(line)
    ChatLog.add(Chat.log, line)
    local panel = Chat.panel
    if panel == nil then return end
    panel:setLines(Chat.log, line)
    if panel:isDrawn(line) then log.info("chat shown: " .. ChatLog.textOf(line)) end
end

-- The seated players' names, so a chat line without a name goes under its sender's.
local function rememberNames(state)
    if type(state.players) ~= "table" then return end
    local names = {}
    for _, player in ipairs(state.players) do
        if type(player) == "table" and type(player.id) == "number" and type(player.name) == "string" then
            names[player.id] = player.name
        end
    end
    Chat.namesById = names
end

local function onPokerMessage(name, message)
    if type(message) ~= "table" then return end
    if name == "pb_table_state" then
        showButton()
        rememberNames(message)
        ChatLog.followTable(Chat.log, message.table_id)
        if Chat.panel then Chat.panel:setLines(Chat.log) end
    elseif name == "pb_sc_chat" and not ChatLog.isOtherTable(Chat.log, message) then
        local line = ChatLog.playerLine(message, Chat.namesById)
        if line then
            log.info("chat from " .. line.name .. ": " .. line.text)
            addLine(line)
        end
    elseif name == "pb_sc_dealer_chat" and not ChatLog.isOtherTable(Chat.log, message) then
        local line = ChatLog.dealerLine(message)
        if line then addLine(line) end
    end
end

local function onCoverChanged(covered)
    if Chat.layer == nil then return end
    if covered and Chat.panel then Chat.panel:closeField() end
    Chat.layer:setVisible(not covered)
end

local function onTableLeft()
    ChatLog.clear(Chat.log)
    if Chat.panel then
        Chat.panel:hide()
        Chat.panel:setLines(Chat.log)
    end
end

App.addListener(function(command, data)
    if command == "SOCKET_CONNECTED" then
        showButton()
    elseif command == "POKER_MESSAGE" and type(data) == "table" then
        onPokerMessage(data.name, data.message)
    elseif command == "turn_started" then
        -- A turn the auto-player plays needs no taps: the line being typed stays.
        if Chat.panel and Chat.panel:isFieldOpen() and not Autoplay.isOn() then
            Chat.panel:closeField()
            log.info("chat field closed for the turn")
        end
    elseif command == "cover_changed" and type(data) == "table" then
        onCoverChanged(data.covered)
    elseif command == "table_left" then
        onTableLeft()
    end
end)

-- Loaded again while the app runs: the new version keeps the lines and draws its own button
-- and panel where the old ones were.
function Chat.reload(old)
    if type(old.log) == "table" and type(old.log.lines) == "table" then Chat.log = old.log end
    if type(old.namesById) == "table" then Chat.namesById = old.namesById end
    Chat.linesSent = tonumber(old.linesSent) or 0
    if old.layer ~= nil then
        if old.panel then old.panel:remove() end
        old.layer:removeFromParentAndCleanup(true)
        showButton()
    end
end

log.info("loaded")
return Chat
