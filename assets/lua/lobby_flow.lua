-- The lobby and the way to it. Reaching the lobby, the session takes a quick seat (play-now),
-- so the table is what the player sees first; a "Lobby" button in the table screen's
-- bottom-left corner (clear of the banners along the top) opens the lobby, which asks the web
-- service for the tables each time it opens. A table tapped there asks for a seat at it and,
-- once seated, closes the lobby again; its "Table" button, where the "Lobby" button was,
-- closes it without a change.

local Lobby = require("lua.screens.lobby")
local LobbyTables = require("lua.lobby_tables")
local Cover = require("lua.screen_cover")
local SessionFlow = require("lua.session_flow")

local BUTTON_SIZE = Size(150, 56)
local BUTTON_MARGIN = 12
local BUTTON_LABEL_SIZE = 24
local BUTTON_Z = 90  -- above the table, below the lobby itself

local Flow = { button = nil, tables = nil, stake = nil, request = 0 }

local function closeLobby()
    Flow.request = Flow.request + 1
    Lobby.hide()
end

local function showTables(tables)
    Flow.tables = tables
    Lobby.showTables(tables, LobbyTables.stakesOf(tables))
end

-- The strip narrows the pages to one stake; the same stake again shows every table.
local function chooseStakes(stake)
    if Flow.tables == nil then return end
    if Flow.stake == stake then
        Flow.stake = nil
        Lobby.showPages(Flow.tables)
        return
    end
    Flow.stake = stake
    local chosen = {}
    for _, entry in ipairs(Flow.tables) do
        if entry.stakes == stake then chosen[#chosen + 1] = entry end
    end
    Lobby.showPages(chosen)
end

-- Only the answer to the newest request counts: one the lobby was closed or asked again
-- before is dropped.
local function loadTables()
    Flow.request = Flow.request + 1
    local request = Flow.request
    local function current() return request == Flow.request and Lobby.isShown() end
    LobbyTables.fetch(function(tables)
        if current() then showTables(tables) end
    end, function(message)
        if current() then Lobby.showFailure(message) end
    end)
end

local function showLobby()
    if Lobby.isShown() then return end
    Flow.tables, Flow.stake = nil, nil
    Lobby.show({
        onTableChosen = function(entry) SessionFlow.requestSeatAtTable(entry.id, closeLobby) end,
        onRetry = loadTables,
        onClose = closeLobby,
        onStakesChosen = chooseStakes,
    })
    loadTables()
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
    menu:setVisible(not Cover.isCovered())
    scene:addChild(menu, BUTTON_Z)
    Flow.button = menu
end

App.addListener(function(command, data)
    if command == "GO_LOBBY" then
        addLobbyButton()
    elseif command == "cover_changed" and Flow.button then
        -- Hidden under the lobby too, so a tap there goes to the lobby's own button.
        Flow.button:setVisible(not data.covered)
    end
end)

-- Loaded again while the app runs (lua/init.lua): the new version keeps the flow's state and
-- puts its own button where the old one was.
local function reload(old)
    local before = old.flow
    if type(before) ~= "table" then return end
    Flow.tables, Flow.stake, Flow.request = before.tables, before.stake, before.request
    if before.button ~= nil then
        before.button:removeFromParentAndCleanup(true)
        addLobbyButton()
    end
end

return {
    showLobby = showLobby,
    isLobbyShown = Lobby.isShown,
    closeLobby = Lobby.hide,
    flow = Flow,
    reload = reload,
}
