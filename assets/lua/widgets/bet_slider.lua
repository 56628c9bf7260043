-- The bet slider: a track with a thumb, the selected amount beside it, step buttons (- and +)
-- and presets (the minimum raise, half the pot, the pot, all in). The amount lives in the bet
-- tracker, which the native side reads when an action is sent; the slider only moves it and
-- shows where it is. A touch that starts on the track belongs to the slider to its end, so a
-- drag never also presses a button or the table below it.
--
-- BetSlider.create{ onChange = fn() } returns a slider; slider.node goes into the scene,
-- slider:reset() starts a turn at the minimum raise, slider:amount() is the selected amount and
-- slider.used tells whether the player moved it since the reset; slider.buttons are its buttons by
-- their labels ("-", "+", "Min", "1/2 Pot", "Pot", "All in").

local nineSliceButton = require("lua.widgets.nine_slice_button")
local shownInScene = require("lua.widgets.shown_in_scene")
local Amounts = require("lua.amounts")

local BetSlider = {}
BetSlider.__index = BetSlider

local FONT = "Arial"
local ROW_HEIGHT = 40
local STEP_WIDTH = 32
local TRACK_HEIGHT = 10
local THUMB_SIZE = 30
-- The thumb's centre travels this far; the track reaches half a thumb beyond each end, so the
-- thumb never covers the step buttons beside it.
local TRACK_WIDTH = 120
local TRACK_LENGTH = TRACK_WIDTH + THUMB_SIZE
local AMOUNT_WIDTH = 64
local AMOUNT_SIZE = 20
local PRESET_WIDTH = 62
local PRESET_LABEL_SIZE = 15
local STEP_LABEL_SIZE = 24
local GAP = 6
-- A touch this close above or below the track still takes hold of the thumb.
local TRACK_REACH = ROW_HEIGHT / 2
-- Ahead of the menus (-128) and the table, so a drag on the track reaches nothing else.
local TOUCH_PRIORITY = -135

local TRACK_COLOUR = Color3B(40, 28, 16)
local AMOUNT_COLOUR = Color3B(250, 240, 220)

-- The one place that names the slider's images; the table atlas's frames replace these files.
local IMAGES = {
    track = "images/white.png",
    thumb = "images/chip.png",
}

local function imageSprite(name)
    return Sprite:create(IMAGES[name])
end

local function tracker()
    return BetTracker:create()
end

-- The slider's ends as amounts: the minimum raise and everything the player has.
local function lowest() return tracker():getSliderPercentage(0) end
local function highest() return tracker():getSliderPercentage(1) end

function BetSlider:amount()
    return tonumber(tracker():currentBetAsString()) or 0
end

-- True when the selected amount is everything the player has.
function BetSlider:isAtTop()
    return self:amount() >= highest()
end

function BetSlider:refresh()
    local position = tracker():getSliderPercentageBasedOnBet()
    self.thumb:setPositionX(self.trackLeft + position * TRACK_WIDTH)
    self.amountLabel:setString(Amounts.text(self:amount()))
end

function BetSlider:changed()
    self.used = true
    self:refresh()
    self.onChange()
end

function BetSlider:reset()
    tracker():setMinRaise()
    self.used = false
    self:refresh()
end

-- A new table state may move the ends; the amount stays between them.
function BetSlider:keepWithinEnds()
    local amount = self:amount()
    if amount < lowest() then
        tracker():updateBetFromSliderFraction(0)
    elseif amount > highest() then
        tracker():updateBetFromSliderFraction(1)
    end
    self:refresh()
end

function BetSlider:moveThumbTo(x)
    local fraction = (x - self.trackLeft) / TRACK_WIDTH
    tracker():updateBetFromSliderFraction(math.max(0, math.min(1, fraction)))
    self:changed()
end

-- The steps add or take one big blind; the tracker does not keep them within the slider's
-- ends, so a step past an end lands on it (and one below nothing does not wrap round).
function BetSlider:stepUp()
    tracker():increment()
    if self:amount() > highest() then tracker():updateBetFromSliderFraction(1) end
    self:changed()
end

function BetSlider:stepDown()
    local before = self:amount()
    tracker():decrement()
    local after = self:amount()
    if after > before or after < lowest() then tracker():updateBetFromSliderFraction(0) end
    self:changed()
end

function BetSlider:onTouch(event, x, y)
    if event == "began" then
        local here = self.node:convertToNodeSpace(Point(x, y))
        local reach = THUMB_SIZE / 2
        local onTrack = here.x >= self.trackLeft - reach and here.x <= self.trackLeft + TRACK_WIDTH + reach and
            math.abs(here.y - ROW_HEIGHT / 2) <= TRACK_REACH
        if not onTrack or not self:isShownInScene() then return false end
        self:moveThumbTo(here.x)
        return true
    elseif event == "moved" then
        self:moveThumbTo(self.node:convertToNodeSpace(Point(x, y)).x)
    end
    return true
end

function BetSlider:isShownInScene()
    return shownInScene(self.node)
end

local function presets()
    return {
        { "Min", function() tracker():setMinRaise() end },
        { "1/2 Pot", function() tracker():setPositionFromPot(0.5) end },
        { "Pot", function() tracker():setPositionFromPot(1) end },
        { "All in", function() tracker():updateBetFromSliderFraction(1) end },
    }
end

-- The track from x along the row's middle, with the thumb at the start of its travel; nil when
-- an image is missing.
local function addTrack(node, x, middle)
    local track, thumb = imageSprite("track"), imageSprite("thumb")
    if track == nil or thumb == nil then return nil end
    local trackSize = track:getContentSize()
    track:setScaleX(TRACK_LENGTH / trackSize.width)
    track:setScaleY(TRACK_HEIGHT / trackSize.height)
    track:setColor(TRACK_COLOUR)
    track:setAnchorPoint(Point(0, 0.5))
    track:setPosition(x - THUMB_SIZE / 2, middle)
    node:addChild(track)
    thumb:setScale(THUMB_SIZE / thumb:getContentSize().width)
    thumb:setPosition(x, middle)
    node:addChild(thumb, 2)
    return thumb
end

local function addAmountLabel(node, x, middle)
    local amount = LabelTTF:create("0", FONT, AMOUNT_SIZE)
    amount:setColor(AMOUNT_COLOUR)
    amount:setAnchorPoint(Point(0.5, 0.5))
    amount:setPosition(x + AMOUNT_WIDTH / 2, middle)
    node:addChild(amount)
    return amount
end

-- The row, left to right: -, the track, +, the amount, the presets. Its origin is its
-- bottom-left corner; BetSlider.WIDTH is its width. nil when an image is missing.
local function layOut(slider)
    local node = Layer:create()
    node:setContentSize(Size(BetSlider.WIDTH, ROW_HEIGHT))
    local menu = Menu:create()
    menu:setPosition(0, 0)
    node:addChild(menu, 1)
    local middle = ROW_HEIGHT / 2
    local x = 0
    local function addButton(width, text, labelSize, onTap)
        local item = nineSliceButton(Size(width, ROW_HEIGHT), text, labelSize, onTap)
        if item == nil then return false end
        item:setPosition(x + width / 2, middle)
        menu:addChild(item)
        slider.buttons[text] = item
        x = x + width + GAP
        return true
    end
    if not addButton(STEP_WIDTH, "-", STEP_LABEL_SIZE, function() slider:stepDown() end) then return nil end
    x = x + THUMB_SIZE / 2
    slider.trackLeft = x
    slider.thumb = addTrack(node, x, middle)
    if slider.thumb == nil then return nil end
    x = x + TRACK_WIDTH + THUMB_SIZE / 2 + GAP
    if not addButton(STEP_WIDTH, "+", STEP_LABEL_SIZE, function() slider:stepUp() end) then return nil end
    slider.amountLabel = addAmountLabel(node, x, middle)
    x = x + AMOUNT_WIDTH + GAP
    for _, preset in ipairs(presets()) do
        local choose = preset[2]
        local function onTap() choose() slider:changed() end
        if not addButton(PRESET_WIDTH, preset[1], PRESET_LABEL_SIZE, onTap) then return nil end
    end
    node:registerScriptTouchHandler(function(event, tx, ty) return slider:onTouch(event, tx, ty) end,
        false, TOUCH_PRIORITY, true)
    node:setTouchEnabled(true)
    return node
end

BetSlider.WIDTH = 2 * STEP_WIDTH + TRACK_LENGTH + AMOUNT_WIDTH + 4 * PRESET_WIDTH + 7 * GAP
BetSlider.HEIGHT = ROW_HEIGHT
BetSlider.TRACK_WIDTH = TRACK_WIDTH

-- options.onChange() is called after each move of the amount by the player.
function BetSlider.create(options)
    local onChange = options and options.onChange or function() end
    local slider = setmetatable({ used = false, buttons = {}, onChange = onChange }, BetSlider)
    slider.node = layOut(slider)
    if slider.node == nil then return nil end
    slider:refresh()
    return slider
end

return BetSlider
