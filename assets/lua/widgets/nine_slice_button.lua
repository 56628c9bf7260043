-- The demo's button: a nine-slice face that stretches to any size without blurring its rounded
-- corners, a darker face while pressed, and a label on its middle. Returns the menu item (for a
-- menu) and its label (to change the text later).

local BUTTON_IMAGE = "images/button.png"
local BUTTON_RECT = Rect(0, 0, 240, 72)
local BUTTON_CENTRE = Rect(28, 28, 184, 16)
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

-- nil when the image is missing.
local function nineSliceButton(size, text, labelSize, onTap)
    local normal, pressed = face(size), face(size, PRESSED_TINT)
    if normal == nil or pressed == nil then return nil end
    local item = MenuItemSprite:create(normal, pressed)
    local label = LabelTTF:create(text, FONT, labelSize)
    label:setColor(LABEL_COLOUR)
    label:setAnchorPoint(Point(0.5, 0.5))
    label:setPosition(size.width / 2, size.height / 2)
    item:addChild(label, 1)
    item:registerScriptTapHandler(onTap)
    return item, label
end

return nineSliceButton
