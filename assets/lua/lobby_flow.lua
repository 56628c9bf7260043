-- Shows the lobby once the session reaches it; a table tapped there asks for a seat at it.

local Lobby = require("lua.screens.lobby")
local DemoTables = require("lua.demo_tables")

local shown = false

local function showLobby()
    if shown then return end
    shown = true
    Lobby.show({
        tables = DemoTables.tables,
        stakes = DemoTables.stakes,
        onTableChosen = function(entry) SessionFlow.requestSeatAtTable(entry.id) end,
    })
end

App.addListener(function(command)
    if command == "GO_LOBBY" then showLobby() end
end)

return { showLobby = showLobby }
