-- The back key, as the player expects it on each screen: with the hand history open it closes
-- it; at a table it leaves the table (the seat is given up, the table's screens hide on
-- "table_left" and the lobby opens to choose another); with the lobby open over a table it
-- closes the lobby. Where there is nothing to go back to (the landing, or the lobby with no
-- table behind it) it asks whether to leave the app.

local LobbyFlow = require("lua.lobby_flow")
local SessionFlow = require("lua.session_flow")
local Landing = require("lua.screens.landing")
local HandHistoryScreen = require("lua.screens.hand_history")

local LEAVE_BUTTON = 1  -- the dialog's second button, "Leave"

local BackKey = { tablesLeft = 0, askedToLeaveApp = 0 }

local log = require("lua.log").named("back key")

local function leaveTable()
    BackKey.tablesLeft = BackKey.tablesLeft + 1
    SessionFlow.leaveTable(function(tableId) log.info("left table " .. tableId) end)
end

local function askToLeaveApp()
    BackKey.askedToLeaveApp = BackKey.askedToLeaveApp + 1
    log.info("asking whether to leave the app")
    MFAlertViewManager:alertView("Leave the game?", "You can come back to the tables at any time.", "Stay", "Leave",
        function(button)
            if button == LEAVE_BUTTON then
                log.info("the player leaves the app")
                LuaBridge:keycodeBackPressConfirmed()
            else
                log.info("the player stays")
            end
        end)
end

local function onBackKey()
    if SessionFlow.isLeaving() then
        log.info("already leaving the table")
    elseif Landing.isShown() then
        askToLeaveApp()
    elseif HandHistoryScreen.isShown() then
        log.info("closed the hand history")
        HandHistoryScreen.close()
    elseif LobbyFlow.isLobbyShown() then
        if LobbyFlow.canCloseLobby() then
            log.info("closed the lobby")
            LobbyFlow.closeLobby()
        else
            askToLeaveApp()
        end
    elseif SessionFlow.isAtTable() then
        leaveTable()
    else
        askToLeaveApp()
    end
end

App.addListener(function(command)
    if command == "KEYCODE_BACK_PRESSED" then onBackKey() end
end)

return BackKey
