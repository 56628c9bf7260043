-- The demo's banners along the top of every screen, through the announcement manager. Each
-- kind of banner has its own tag, and a kind with a banner still queued (or on screen) gets no
-- second one: a busy table cannot pile up a backlog the player would read for minutes. News that
-- went stale is dropped: the waiting banners of its kind, and the one on screen if it is of it.

local ICON = "images/chip.png"
local ANIMATED = true

-- One tag per kind; 1 is the sign-in's welcome banner.
local TAGS = {
    winner = 10,
    joined = 11,
    left = 12,
    moment = 13,
    your_turn = 14,
    slow = 20,
    reconnected = 21,
    welcome_back = 22,
}

local Banners = {}

local log = require("lua.log").named("banners")

local function manager()
    return MFAnnouncementManager:sharedManager()
end

local function hideOnTap()
    manager():hideNotificationScheduler()
end

function Banners.isQueued(kind)
    return manager():countAnnouncementsWithTag(TAGS[kind]) > 0
end

function Banners.isAnyShown()
    return manager():getCurrentNotification() ~= nil
end

-- The kind of the banner on screen, or nil (also for a banner of another module).
function Banners.shownKind()
    local current = manager():getCurrentNotification()
    if current == nil then return nil end
    local tag = current:getTag()
    for kind, kindTag in pairs(TAGS) do
        if kindTag == tag then return kind end
    end
    return nil
end

local function add(kind, title, message, seconds, behindOthers, onTap)
    if Banners.isQueued(kind) then
        log.info(kind .. " banner skipped: one is already queued")
        return false
    end
    local tapped = hideOnTap
    if onTap then
        tapped = function()
            hideOnTap()
            onTap()
        end
    end
    local data = manager():addWithTitleAndImage(title, message, ICON, TAGS[kind], ANIMATED, behindOthers, seconds,
        tapped)
    if data == nil then return false end
    log.info(kind .. " banner queued: " .. title .. (message ~= "" and (" / " .. message) or ""))
    return true
end

-- Queued behind the banners already waiting; shown for the given seconds, or until tapped
-- (a tap hides it, then calls onTap when one is given).
function Banners.show(kind, title, message, seconds, onTap)
    return add(kind, title, message, seconds, true, onTap)
end

-- Put on screen at once, in front of the banner shown now (which goes).
function Banners.showAtOnce(kind, title, message, seconds, onTap)
    return add(kind, title, message, seconds, false, onTap)
end

-- Takes a banner of this kind off the screen when it is the one shown.
function Banners.hide(kind)
    if Banners.shownKind() ~= kind then return false end
    manager():hideNotificationScheduler()
    log.info(kind .. " banner hidden")
    return true
end

-- Takes every banner of this kind away: the waiting ones and the one on screen.
function Banners.drop(kind)
    local waiting = manager():removeWaitingAnnouncementsWithTag(TAGS[kind])
    if waiting > 0 then log.info(waiting .. " waiting " .. kind .. " banner(s) dropped") end
    Banners.hide(kind)
end

return Banners
