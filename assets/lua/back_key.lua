-- The back key, as the player expects it on each screen: with the hand history or the lobby
-- open it closes it; at a table it leaves the table (the table's screens hide on "table_left")
-- and opens the lobby to choose another; on the landing it does nothing.

local LobbyFlow = require("lua.lobby_flow")
local SessionFlow = require("lua.session_flow")
local Landing = require("lua.screens.landing")
local HandHistoryScreen = require("lua.screens.hand_history")

local BackKey = { tablesLeft = 0 }

local log = require("lua.log").named("back key")

local function leaveTable()
    BackKey.tablesLeft = BackKey.tablesLeft + 1
    SessionFlow.leaveTable(function(tableId) log.info("left table " .. tableId) end)
    LobbyFlow.showLobby()
end

local function isOnLanding()
    return Landing.isShown()
end

local function onBackKey()
    if isOnLanding() then
        log.info("nothing to go back from")
    elseif HandHistoryScreen.isShown() then
        log.info("closed the hand history")
        HandHistoryScreen.close()
    elseif LobbyFlow.isLobbyShown() then
        log.info("closed the lobby")
        LobbyFlow.closeLobby()
    elseif SessionFlow.isAtTable() then
        leaveTable()
    else
        log.info("nothing to go back from")
    end
end

App.addListener(function(command)
    if command == "KEYCODE_BACK_PRESSED" then onBackKey() end
end)

return BackKey
