-- The app going to the background and coming back. The native side closes the game connection
-- when the app goes; coming back, a player who was at a table joins it again and is welcomed
-- back.

local Banners = require("lua.banners")

local LOG_INFO = 6
local LOG_ERROR = 3

local WELCOME_BACK_SECONDS = 3

local PauseResume = { tableToRejoin = nil, rejoins = 0 }

local function log(level, text)
    LuaBridge:log(level, "pause_resume: " .. text)
end

local function onBackground()
    local tableId = LuaBridge:getTableID()
    if SessionFlow.seated and tableId ~= "" then
        PauseResume.tableToRejoin = tableId
        log(LOG_INFO, "paused at table " .. tableId)
    else
        PauseResume.tableToRejoin = nil
        log(LOG_INFO, "paused")
    end
end

local function onForeground()
    local tableId = PauseResume.tableToRejoin
    PauseResume.tableToRejoin = nil
    if tableId == nil then
        log(LOG_INFO, "resumed")
        return
    end
    if LuaBridge:reconnectTable() ~= "1" then
        log(LOG_ERROR, "could not rejoin table " .. tableId)
        return
    end
    PauseResume.rejoins = PauseResume.rejoins + 1
    log(LOG_INFO, "resumed: rejoining table " .. tableId)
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
