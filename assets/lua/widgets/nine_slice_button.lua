-- The demo's button: a nine-slice face that stretches to any size without blurring its rounded
-- corners, a darker face while pressed, and a label on its middle. Returns the menu item (for a
-- menu) and its label (to change the text later); a button made without text has no label.

local BUTTON_IMAGE = "images/button.png"
local BUTTON_RECT = Rect(0, 0, 240, 72)
local BUTTON_CORNER = 28
local BUTTON_CENTRE = Rect(BUTTON_CORNER, BUTTON_CORNER, 240 - 2 * BUTTON_CORNER, 72 - 2 * BUTTON_CORNER)
local PRESSED_TINT = Color3B(190, 160, 110)
local LABEL_COLOUR = Color3B(60, 36, 8)
local FONT = "Arial"

local function face(size, tint)
    local sprite = MFScale9Sprite:createWithFile(BUTTON_IMAGE, BUTTON_RECT, BUTTON_CENTRE)
    if sprite == nil then return nil end
    sprite:setContentSize(size)
    if tint then sprite:setColor(tint) end
    return sprite
end

-- A face smaller than its two corners would draw past its size; such a button is made larger
-- and scaled down, so its corners shrink with it.
local function enlargement(size)
    local smallest = 2 * BUTTON_CORNER
    return math.max(1, smallest / size.width, smallest / size.height)
end

-- nil when the image is missing.
local function nineSliceButton(size, text, labelSize, onTap)
    local factor = enlargement(size)
    local drawn = Size(size.width * factor, size.height * factor)
    local normal, pressed = face(drawn), face(drawn, PRESSED_TINT)
    if normal == nil or pressed == nil then return nil end
    local item = MenuItemSprite:create(normal, pressed)
    local label = nil
    if text then
        label = LabelTTF:create(text, FONT, labelSize * factor)
        label:setColor(LABEL_COLOUR)
        label:setAnchorPoint(Point(0.5, 0.5))
        label:setPosition(drawn.width / 2, drawn.height / 2)
        item:addChild(label, 1)
    end
    item:setScale(1 / factor)
    item:registerScriptTapHandler(onTap)
    return item, label
end

return nineSliceButton
