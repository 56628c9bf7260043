-- An edit field that asks for the next line at once: its return function opens it again.

local LOG_INFO = 6
local FIELD_WIDTH = 600
local FIELD_HEIGHT = 60

local field = nil

local function bar(width, height)
    local sprite = Sprite:create("images/white.png")
    local size = sprite:getContentSize()
    sprite:setScaleX(width / size.width)
    sprite:setScaleY(height / size.height)
    sprite:setColor(Color3B(30, 22, 14))
    return sprite
end

local function onLine(text)
    LuaBridge:log(LOG_INFO, "widget_scripts: line: " .. text)
    field:setIsActive(true)
end

return {
    steps = function(scene, log)
        return {
            { frame = 5, run = function()
                local win = Director:getInstance():getWinSize()
                local cancel = MenuItemSprite:create(Sprite:create("images/button.png"), Sprite:create("images/button.png"))
                field = MFEditField:createWithBackground(bar(FIELD_WIDTH, FIELD_HEIGHT), Point(win.width / 2, 0), cancel,
                    Point(win.width / 2 + FIELD_WIDTH / 2 - 40, FIELD_HEIGHT / 2), nil, Point(0, 0), bar(3, 30),
                    Rect(win.width / 2 - FIELD_WIDTH / 2 + 20, 10, FIELD_WIDTH - 120, 40), "Arial", 28, onLine)
                scene:addChild(field)
                field:setIsActive(true)
                log(LOG_INFO, "field open")
            end },
        }
    end,
}
