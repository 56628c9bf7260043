-- The first script of a test run of the app (tests/e2e/ByteArgumentsE2eTest.cpp): white squares
-- on black, each given an opacity or a colour beyond a byte's range, through the engine's own
-- bindings (a colour layer) and the program's (a nine-slice sprite). The test reads the drawn
-- frame and the values logged here.

local SIZE = 200
local COLUMNS = { 100, 400, 700 }
local ENGINE_ROW, PROGRAM_ROW = 380, 80
local OPACITIES = { 256, 300, -1 }
local TINT_X = 900
local WHITE_IMAGE = "images/white.png"

local function log(text)
    LuaBridge:log(6, "byte_arguments: " .. text)
end

local function square(y, x)
    local layer = LayerColor:create(Color4B(255, 255, 255, 255), SIZE, SIZE)
    layer:setPosition(Point(x, y))
    return layer
end

local function nineSlice(y, x)
    local sprite = MFScale9Sprite:createWithFile(WHITE_IMAGE, Rect(0, 0, 8, 8), Rect(2, 2, 4, 4))
    sprite:setAnchorPoint(Point(0, 0))
    sprite:setContentSize(Size(SIZE, SIZE))
    sprite:setPosition(Point(x, y))
    return sprite
end

local scene = Scene:create()
scene:addChild(LayerColor:create(Color4B(0, 0, 0, 255)))
for i, opacity in ipairs(OPACITIES) do
    for _, row in ipairs({ { "layer", square, ENGINE_ROW }, { "nine-slice", nineSlice, PROGRAM_ROW } }) do
        local name, make, y = row[1], row[2], row[3]
        local node = make(y, COLUMNS[i])
        node:setOpacity(opacity)
        scene:addChild(node)
        log(name .. " opacity " .. opacity .. " is " .. node:getOpacity())
    end
end
local tinted = square(ENGINE_ROW, TINT_X)
tinted:changeWidth(SIZE / 2)
tinted:setColor(Color3B(300, -1, 256))
scene:addChild(tinted)
local tint = tinted:getColor()
log("colour (300, -1, 256) is " .. tint.r .. " " .. tint.g .. " " .. tint.b)
Director:getInstance():replaceScene(scene)
log("drawn")
