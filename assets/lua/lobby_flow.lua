-- The lobby and the way to it. Reaching the lobby, the session takes a quick seat (play-now),
-- so the table is what the player sees first; a "Lobby" button in the table screen's
-- bottom-left corner (clear of the banners along the top) opens the lobby, and a table tapped there asks for a seat at it and, once seated,
-- closes the lobby again.

local Lobby = require("lua.screens.lobby")
local DemoTables = require("lua.demo_tables")

local BUTTON_SIZE = Size(150, 56)
local BUTTON_MARGIN = 12
local BUTTON_LABEL_SIZE = 24
local BUTTON_Z = 90  -- above the table, below the lobby itself

local Flow = { button = nil }

local function showLobby()
    if Lobby.isShown() then return end
    Lobby.show({
        tables = DemoTables.tables,
        stakes = DemoTables.stakes,
        onTableChosen = function(entry) SessionFlow.requestSeatAtTable(entry.id, Lobby.hide) end,
    })
end

-- The table screen's way back to the lobby, added once the session has reached it.
local function addLobbyButton()
    local director = Director:getInstance()
    local scene = director:getRunningScene()
    if scene == nil or Flow.button ~= nil then return end
    local item = Lobby.button(BUTTON_SIZE, "Lobby", BUTTON_LABEL_SIZE, showLobby)
    if item == nil then return end
    local menu = Menu:create()
    menu:addChild(item)
    menu:setPosition(BUTTON_MARGIN + BUTTON_SIZE.width / 2, BUTTON_MARGIN + BUTTON_SIZE.height / 2)
    scene:addChild(menu, BUTTON_Z)
    Flow.button = menu
end

App.addListener(function(command)
    if command == "GO_LOBBY" then addLobbyButton() end
end)

return {
    showLobby = showLobby,
    isLobbyShown = Lobby.isShown,
    closeLobby = Lobby.hide,
}
