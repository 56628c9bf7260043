-- A banner over the running screen once the player is signed in. A tap on it hides it early.

local LOG_INFO = 6

local BANNER_TAG = 1
local BANNER_SECONDS = 6
local ICON = "images/chip.png"

local function log(text)
    LuaBridge:log(LOG_INFO, "sign_in_banner: " .. text)
end

local function onBannerTapped(tag)
    log("banner " .. tostring(tag) .. " tapped")
    MFAnnouncementManager:sharedManager():hideNotificationScheduler()
end

local function welcome()
    local manager = MFAnnouncementManager:sharedManager()
    local player = LuaBridge:getPlayerID()
    manager:addWithTitleAndImage("Welcome to the tables", "Signed in as player " .. player, ICON, BANNER_TAG,
        true, true, BANNER_SECONDS, onBannerTapped)
    log("welcome banner queued for player " .. player)
end

App.addListener(function(command, data)
    if command == "AUTHENTICATION_COMPLETE" and type(data) == "table" and data.result == "success" then
        welcome()
    end
end)

log("loaded")
