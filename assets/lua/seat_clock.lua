-- The speaking seat's turn clock: a bar along the seat's panel that empties as the turn's time
-- runs, in a warning colour for its last seconds. Two atlas sprites (a groove and a fill scaled
-- along its length) serve whichever seat speaks, so it costs no draw call of its own.

local SeatClock = {}

SeatClock.WARNING_SECONDS = 5
SeatClock.HEIGHT = 6

local FILL_COLOUR = Color3B(120, 220, 120)
local WARNING_COLOUR = Color3B(240, 70, 50)

local function sprite(name)
    return Sprite:createWithSpriteFrameName(name) or Sprite:create()
end

-- A clock `width` points long in `parent` (the table's atlas layer), hidden until shown.
function SeatClock.new(parent, width, zOrder)
    local clock = { track = sprite("clock_track.png"), fill = sprite("clock_fill.png"), width = width }
    for _, part in ipairs({ clock.track, clock.fill }) do
        part:setAnchorPoint(Point(0, 0.5))
        part:setVisible(false)
        parent:addChild(part, zOrder)
    end
    local size = clock.track:getContentSize()
    clock.fullScaleX = size.width > 0 and width / size.width or 0
    clock.scaleY = size.height > 0 and SeatClock.HEIGHT / size.height or 0
    clock.track:setScaleX(clock.fullScaleX)
    clock.track:setScaleY(clock.scaleY)
    clock.fill:setScaleY(clock.scaleY)
    return clock
end

-- Centres the bar on (x, y).
function SeatClock.place(clock, x, y)
    clock.track:setPosition(x - clock.width / 2, y)
    clock.fill:setPosition(x - clock.width / 2, y)
end

-- Shows the part of the turn left (1 to 0) and the seconds left; nil hides the clock.
function SeatClock.show(clock, fraction, secondsLeft)
    local shown = fraction ~= nil
    clock.track:setVisible(shown)
    clock.fill:setVisible(shown and fraction > 0)
    if not shown then return end
    clock.fill:setScaleX(clock.fullScaleX * math.max(0, math.min(1, fraction)))
    clock.fill:setColor(secondsLeft <= SeatClock.WARNING_SECONDS and WARNING_COLOUR or FILL_COLOUR)
end

-- Where the bar is on screen: { x, y, width, height }.
function SeatClock.rect(clock)
    return { clock.track:getPositionX(), clock.track:getPositionY() - SeatClock.HEIGHT / 2, clock.width,
        SeatClock.HEIGHT }
end

function SeatClock.isWarning(clock)
    local colour = clock.fill:getColor()
    return clock.fill:isVisible() and colour.r == WARNING_COLOUR.r and colour.g == WARNING_COLOUR.g
end

return SeatClock
