-- The app going to the background and coming back. The native side closes the game connection
-- when the app goes; coming back, a player who was at a table joins it again and is welcomed
-- back.

local Banners = require("lua.banners")
local SessionFlow = require("lua.session_flow")

local WELCOME_BACK_SECONDS = 3

local PauseResume = { tableToRejoin = nil, rejoins = 0 }

local log = require("lua.log").named("pause_resume")

local function onBackground()
    local tableId = LuaBridge:getTableID()
    if SessionFlow.seated and tableId ~= "" then
        PauseResume.tableToRejoin = tableId
        log.info("paused at table " .. tableId)
    else
        PauseResume.tableToRejoin = nil
        log.info("paused")
    end
end

local function onForeground()
    local tableId = PauseResume.tableToRejoin
    PauseResume.tableToRejoin = nil
    if tableId == nil then
        log.info("resumed")
        return
    end
    if LuaBridge:reconnectTable() ~= "1" then
        log.error("could not rejoin table " .. tableId)
        return
    end
    PauseResume.rejoins = PauseResume.rejoins + 1
    log.info("resumed: rejoining table " .. tableId)
    Banners.show("welcome_back", "Welcome back", "Rejoining your table", WELCOME_BACK_SECONDS)
end

App.addListener(function(command)
    if command == "APP_DID_ENTER_BACKGROUND" then
        onBackground()
    elseif command == "APP_WILL_ENTER_FOREGROUND" then
        onForeground()
    end
end)

return PauseResume
