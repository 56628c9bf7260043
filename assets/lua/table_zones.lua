-- Where each part of the table screen lives, in points with the origin at the bottom left (the
-- default surface is 1136x640; x follows the window's width where a zone reaches the right).
-- Every module places its pieces inside its own zone, so nothing that takes taps lies under
-- something else, and the banners never cover a seat:
--
--   banners      the band along the top, as tall as a banner
--   table        between the bands: felt, seats, board, pots, the dealer button
--   left         bottom left: Lobby and Leave (lower row), Sit out / I'm back and History above
--   bar          bottom middle: the action bar on the player's turn, the pre-action boxes else
--   right        bottom right: the Chat button
--   chat         the chat panel when it is open, over the right of the table, above the bands
--
-- A rectangle is { x, y, width, height }.

local Zones = {}

Zones.BANNER_HEIGHT = 76    -- MFAnnouncementDesign's height
Zones.BOTTOM_HEIGHT = 132   -- the band of controls along the bottom
Zones.MARGIN = 8

local function win()
    local size = Director:getInstance():getWinSize()
    return size.width, size.height
end

function Zones.banners()
    local w, h = win()
    return { 0, h - Zones.BANNER_HEIGHT, w, Zones.BANNER_HEIGHT }
end

function Zones.table()
    local w, h = win()
    return { 0, Zones.BOTTOM_HEIGHT, w, h - Zones.BOTTOM_HEIGHT - Zones.BANNER_HEIGHT }
end

function Zones.left()
    return { Zones.MARGIN, Zones.MARGIN, 360, Zones.BOTTOM_HEIGHT - Zones.MARGIN }
end

function Zones.bar()
    return { 380, Zones.MARGIN, 580, Zones.BOTTOM_HEIGHT - Zones.MARGIN }
end

function Zones.right()
    local w = win()
    return { 976, Zones.MARGIN, w - 976 - Zones.MARGIN, Zones.BOTTOM_HEIGHT - Zones.MARGIN }
end

function Zones.chat()
    local w, h = win()
    local width = 360
    return { w - width - Zones.MARGIN, Zones.BOTTOM_HEIGHT + Zones.MARGIN, width,
        h - Zones.BOTTOM_HEIGHT - Zones.BANNER_HEIGHT - 2 * Zones.MARGIN }
end

-- Whether two rectangles share any area (touching edges do not count).
function Zones.overlap(a, b)
    return a[1] < b[1] + b[3] and b[1] < a[1] + a[3] and a[2] < b[2] + b[4] and b[2] < a[2] + a[4]
end

return Zones
