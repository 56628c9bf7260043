-- Two banners in a row, each shown at once: the first with an icon, the second with one that
-- cannot be loaded.

local LOG_INFO = 6
local SECONDS = 30
local ICON = "images/white.png"
local MISSING_ICON = "images/no-such-icon.png"

local function show(title, icon)
    MFAnnouncementManager:sharedManager():addWithTitleAndImage(title, "a message", icon, 0, false, false, SECONDS)
end

return {
    steps = function(_, log)
        return {
            { frame = 10, run = function() show("With an icon", ICON) log(LOG_INFO, "first banner") end },
            { frame = 60, run = function() show("Without an icon", MISSING_ICON) log(LOG_INFO, "second banner") end },
        }
    end,
}
