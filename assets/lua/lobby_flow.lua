-- The lobby and the ways to and from a table. Reaching the lobby, the session takes a quick
-- seat (play-now), so the table is what the player sees first; the table screen's bottom-left
-- corner (clear of the banners along the top) holds "Lobby", which opens the lobby, and
-- "Leave", which gives the seat up and opens the lobby. The lobby asks the web service for the
-- tables each time it opens, marks the table the player sits at and the stake chosen, and
-- closes again once the player is seated at the table tapped, or with its "Table" button,
-- which is there only while the player has a table to go back to. While the lobby is open, the
-- player's own turn comes as a banner that leads back to the table.

local Lobby = require("lua.screens.lobby")
local LobbyTables = require("lua.lobby_tables")
local Cover = require("lua.screen_cover")
local SessionFlow = require("lua.session_flow")
local Banners = require("lua.banners")

local BUTTON_SIZE = Size(150, 56)
local BUTTON_MARGIN = 12
local BUTTON_GAP = 12
local BUTTON_LABEL_SIZE = 24
local BUTTON_Z = 90  -- above the table, below the lobby itself
local TURN_BANNER_SECONDS = 10
local MAX_TABLE_NAME_BYTES = 40

local Flow = { button = nil, leaveButton = nil, tables = nil, stake = nil, request = 0, tableNames = {} }

local log = require("lua.log").named("lobby_flow")

local function closeLobby()
    Flow.request = Flow.request + 1
    Banners.hide("your_turn")
    Lobby.hide()
end

local function seatedTableId()
    if not SessionFlow.isAtTable() or SessionFlow.isLeaving() then return nil end
    return tonumber(LuaBridge:getTableID())
end

local function tablesOfStake(stake)
    if stake == nil then return Flow.tables end
    local chosen = {}
    for _, entry in ipairs(Flow.tables) do
        if entry.stakes == stake then chosen[#chosen + 1] = entry end
    end
    return chosen
end

-- The counts of the player's tables in the log: the one sat at, and the one left last.
local function logOwnTables(tables, seatedId)
    for _, entry in ipairs(tables) do
        if entry.id == seatedId or entry.id == Flow.leftTableId then
            log.info("table " .. entry.id .. " has " .. entry.seated .. "/" .. entry.seats .. " seated")
        end
    end
end

local function showTables(tables)
    Flow.tables = tables
    local seatedId = seatedTableId()
    logOwnTables(tables, seatedId)
    Lobby.showTables(tables, LobbyTables.stakesOf(tables), seatedId)
end

-- The strip narrows the pages to one stake, marked in the strip; the same stake again shows
-- every table.
local function chooseStakes(stake)
    if Flow.tables == nil then return end
    if Flow.stake == stake then stake = nil end
    Flow.stake = stake
    Lobby.markStake(stake)
    Lobby.showPages(tablesOfStake(stake), seatedTableId())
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
    Lobby.setCloseShown(seatedTableId() ~= nil)
    loadTables()
end

local function leaveTable()
    if not SessionFlow.isAtTable() or SessionFlow.isLeaving() then return end
    log.info("leave tapped")
    SessionFlow.leaveTable(function(tableId) log.info("left table " .. tableId) end)
end

-- A button in a menu of its own on the running scene, its bottom-left corner at x.
local function placeButton(scene, item, x, z)
    if item == nil then return nil end
    local menu = Menu:create()
    menu:addChild(item)
    menu:setPosition(x + BUTTON_SIZE.width / 2, BUTTON_MARGIN + BUTTON_SIZE.height / 2)
    scene:addChild(menu, z)
    return menu
end

-- "Leave" is there only while there is a seat to give up.
local function refreshButtons()
    local covered = Cover.isCovered()
    if Flow.button then Flow.button:setVisible(not covered) end
    if Flow.leaveButton then Flow.leaveButton:setVisible(not covered and seatedTableId() ~= nil) end
end

-- The table screen's way back to the lobby and away from the table, added once the session
-- has reached the lobby or a table.
local function addTableButtons()
    local scene = Director:getInstance():getRunningScene()
    if scene == nil or Flow.button ~= nil then return end
    -- "Lobby" over "Leave", so a label longer than its button still reads.
    Flow.button = placeButton(scene, Lobby.button(BUTTON_SIZE, "Lobby", BUTTON_LABEL_SIZE, showLobby), BUTTON_MARGIN,
        BUTTON_Z + 1)
    Flow.leaveButton = placeButton(scene, Lobby.button(BUTTON_SIZE, "Leave", BUTTON_LABEL_SIZE, leaveTable),
        BUTTON_MARGIN + BUTTON_SIZE.width + BUTTON_GAP, BUTTON_Z)
    refreshButtons()
end

-- The table's name from its description, for the turn banner.
local function rememberTableName(desc)
    if type(desc.table_id) ~= "number" or type(desc.name) ~= "string" then return end
    if desc.name == "" or #desc.name > MAX_TABLE_NAME_BYTES or desc.name:find("%c") then return end
    Flow.tableNames[string.format("%.0f", desc.table_id)] = desc.name
end

local function tableName()
    local id = LuaBridge:getTableID()
    return Flow.tableNames[id] or ("table " .. id)
end

-- The player's turn while the lobby hides the table: told at once, a tap leads back.
local function announceTurn()
    if not Lobby.isShown() then return end
    local title = "Your turn at " .. tableName()
    log.info("turn while the lobby is open: " .. title)
    Banners.showAtOnce("your_turn", title, "Tap to go back to the table", TURN_BANNER_SECONDS, function()
        log.info("turn banner tapped: back to the table")
        closeLobby()
    end)
end

-- After leaving, the player chooses the next table; nothing leads back to the one left.
local function onTableLeft(data)
    Flow.leftTableId = type(data) == "table" and tonumber(data.table_id) or nil
    refreshButtons()
    if Lobby.isShown() then
        Lobby.setCloseShown(false)
        if Flow.tables and Lobby.seatedId ~= nil then Lobby.showPages(tablesOfStake(Flow.stake), nil) end
        return
    end
    showLobby()
end

local function onSeated()
    refreshButtons()
    Lobby.setCloseShown(seatedTableId() ~= nil)
end

App.addListener(function(command, data)
    if command == "GO_LOBBY" or command == "GO_COLD_RECONNECT" then
        addTableButtons()
    elseif command == "cover_changed" then
        -- Hidden under the lobby too, so a tap there goes to the lobby's own buttons.
        refreshButtons()
    elseif command == "table_left" then
        onTableLeft(data)
    elseif command == "turn_started" then
        announceTurn()
    elseif command == "turn_ended" then
        Banners.hide("your_turn")
    elseif command == "POKER_MESSAGE" and type(data) == "table" and type(data.message) == "table" then
        if data.name == "pb_table_desc" then
            rememberTableName(data.message)
            onSeated()
        elseif data.name == "pb_table_state" then
            onSeated()
        end
    end
end)

-- Loaded again while the app runs (lua/init.lua): the new version keeps the flow's state and
-- puts its own buttons where the old ones were.
local function reload(old)
    local before = old.flow
    if type(before) ~= "table" then return end
    Flow.tables, Flow.stake, Flow.request = before.tables, before.stake, before.request
    Flow.tableNames, Flow.leftTableId = before.tableNames or {}, before.leftTableId
    if before.button ~= nil then
        before.button:removeFromParentAndCleanup(true)
        if before.leaveButton then before.leaveButton:removeFromParentAndCleanup(true) end
        addTableButtons()
    end
end

return {
    showLobby = showLobby,
    isLobbyShown = Lobby.isShown,
    closeLobby = closeLobby,
    canCloseLobby = function() return seatedTableId() ~= nil end,
    flow = Flow,
    reload = reload,
}
