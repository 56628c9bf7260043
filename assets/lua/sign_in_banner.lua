-- A banner over the running screen once the player is signed in. A tap on it hides it early.

local BANNER_TAG = 1
local BANNER_SECONDS = 6
local ICON = "images/chip.png"

local log = require("lua.log").named("sign_in_banner")

local function onBannerTapped(tag)
    log.info("banner " .. tostring(tag) .. " tapped")
    MFAnnouncementManager:sharedManager():hideNotificationScheduler()
end

local function welcome()
    local manager = MFAnnouncementManager:sharedManager()
    local player = LuaBridge:getPlayerID()
    manager:addWithTitleAndImage("Welcome to the tables", "Signed in as player " .. player, ICON, BANNER_TAG,
        true, true, BANNER_SECONDS, onBannerTapped)
    log.info("welcome banner queued for player " .. player)
end

App.addListener(function(command, data)
    if command == "AUTHENTICATION_COMPLETE" and type(data) == "table" and data.result == "success" then
        welcome()
    end
end)

log.info("loaded")

return { welcome = welcome }
