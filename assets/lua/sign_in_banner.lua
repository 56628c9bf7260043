-- A banner over the running screen once the player is signed in, naming the player as the
-- table's seat does: by the name the server gave them. A tap on it hides it early.

local BANNER_TAG = 1
local BANNER_SECONDS = 6
local ICON = "images/chip.png"
local MAX_NAME_BYTES = 40

local log = require("lua.log").named("sign_in_banner")

local function onBannerTapped(tag)
    log.info("banner " .. tostring(tag) .. " tapped")
    MFAnnouncementManager:sharedManager():hideNotificationScheduler()
end

-- The sign-in answer's name for the player, when it gives one fit for a banner's line.
local function serverName(answer)
    local profile = type(answer) == "table" and answer.profile or nil
    local name = type(profile) == "table" and profile.player_username or nil
    if type(name) ~= "string" or name == "" or #name > MAX_NAME_BYTES or name:find("%c") then return nil end
    return name
end

-- answer: the sign-in's answer; without a name in it the banner names the player's id.
local function welcome(answer)
    local manager = MFAnnouncementManager:sharedManager()
    local player = LuaBridge:getPlayerID()
    local name = serverName(answer) or ("player " .. player)
    manager:addWithTitleAndImage("Welcome to the tables", "Signed in as " .. name, ICON, BANNER_TAG,
        true, true, BANNER_SECONDS, onBannerTapped)
    log.info("welcome banner queued for player " .. player .. " (" .. name .. ")")
end

App.addListener(function(command, data)
    if command == "AUTHENTICATION_COMPLETE" and type(data) == "table" and data.result == "success" then
        welcome(data)
    end
end)

log.info("loaded")

return { welcome = welcome }
