-- The scripts' first screen: the card table with the game's name, a status line that follows
-- the session as the commands arrive, chips that move, and a button that answers a tap.
-- init.lua loads this file once the splash has been drawn; the screen replaces the splash on
-- the next frame.

local LOG_INFO = 6
local LOG_ERROR = 3

local function log(level, text)
    LuaBridge:log(level, "first_screen: " .. text)
end

local FONT = "Arial"
local GOLD = Color3B(240, 196, 90)
local WHITE = Color3B(236, 236, 228)

FirstScreen = FirstScreen or {}
local Screen = FirstScreen

local function centredLabel(text, size, colour, x, y)
    local label = LabelTTF:create(text, FONT, size)
    label:setAnchorPoint(Point(0.5, 0.5))
    label:setPosition(x, y)
    label:setColor(colour)
    return label
end

-- The backdrop is the splash image's own left edge (plain gradient) stretched over the window,
-- so the table below sits on the same colours as on the splash.
local function addBackdrop(layer, win)
    local strip = Sprite:create("androidSplash.png", Rect(0, 0, 8, 768))
    if strip == nil then return end
    strip:setAnchorPoint(Point(0, 0))
    strip:setPosition(0, 0)
    strip:setScaleX(win.width / 8)
    strip:setScaleY(win.height / 768)
    layer:addChild(strip, -1)
end

local function addTable(layer, win)
    -- Only the table and its rim, out of the splash image.
    local felt = Sprite:create("androidSplash.png", Rect(56, 97, 912, 574))
    if felt == nil then
        log(LOG_ERROR, "androidSplash.png is missing; the table is left out")
        return
    end
    local imageSize = felt:getContentSize()
    -- The table fills the lower part of the screen, below the title.
    local scale = math.min(win.width * 0.8 / imageSize.width, win.height * 0.62 / imageSize.height)
    felt:setScale(scale)
    felt:setPosition(win.width / 2, win.height * 0.4)
    layer:addChild(felt, 0)
end

-- Five chips on the felt that rise and settle one after another, for ever.
local function addChips(layer, win)
    local count = 5
    for i = 1, count do
        local chip = Sprite:create("images/chip.png")
        if chip == nil then
            log(LOG_ERROR, "images/chip.png is missing; the chips are left out")
            return
        end
        chip:setPosition(win.width / 2 + (i - (count + 1) / 2) * 80, win.height * 0.27)
        layer:addChild(chip, 1)
        local rise = MoveBy:create(0.4, Point(0, 24))
        local settle = MoveBy:create(0.4, Point(0, -24))
        local wait = DelayTime:create(0.15 * i)
        local bounce = Sequence:createWithTwoActions(wait, Sequence:createWithTwoActions(rise, settle))
        chip:runAction(RepeatForever:create(Sequence:createWithTwoActions(bounce, DelayTime:create(0.6))))
    end
end

local function setStatus(text)
    if Screen.status == nil or Screen.statusText == text then return end
    Screen.statusText = text
    Screen.status:setString(text)
    log(LOG_INFO, "status: " .. text)
end

local function addPlayButton(layer, win)
    local normal = Sprite:create("images/button.png")
    local pressed = Sprite:create("images/button.png")
    if normal == nil or pressed == nil then
        log(LOG_ERROR, "images/button.png is missing; the button is left out")
        return
    end
    pressed:setColor(Color3B(180, 150, 100))
    local item = MenuItemSprite:create(normal, pressed)
    local itemSize = item:getContentSize()
    item:addChild(centredLabel("Play now", 30, Color3B(60, 36, 8), itemSize.width / 2, itemSize.height / 2), 1)
    item:registerScriptTapHandler(function()
        Screen.taps = (Screen.taps or 0) + 1
        log(LOG_INFO, "play now tapped (" .. Screen.taps .. ")")
        setStatus("Looking for a seat...")
    end)
    local menu = Menu:create()
    menu:addChild(item)
    menu:setPosition(win.width / 2, win.height * 0.1)
    layer:addChild(menu, 2)
end

-- What the status line says for each command that moves the session on.
local statusFor = {
    APP_CONTEXT_READY = function() return "Signing in..." end,
    AUTHENTICATION_START = function() return "Signing in..." end,
    AUTHENTICATION_COMPLETE = function() return "Signed in" end,
    LANDING_NEED_LOGIN = function() return "Welcome: sign in to play" end,
    GO_LOBBY = function() return "In the lobby: finding a seat" end,
    POKER_MESSAGE = function()
        local flow = SessionFlow
        if flow and flow.seated then
            local turns = flow.turnsPlayed or 0
            return "At the table: " .. turns .. (turns == 1 and " turn" or " turns") .. " played"
        end
        return "At the table"
    end,
    SOCKET_DISCONNECTED = function() return "Connection lost" end,
}

local function build()
    local director = Director:getInstance()
    local win = director:getWinSize()
    local scene = Scene:create()
    local layer = Layer:create()
    scene:addChild(layer)

    addBackdrop(layer, win)
    addTable(layer, win)
    addChips(layer, win)
    layer:addChild(centredLabel("Tamarack Hold'em", 64, GOLD, win.width / 2, win.height * 0.9), 3)
    Screen.status = centredLabel("Starting...", 30, WHITE, win.width / 2, win.height * 0.8)
    layer:addChild(Screen.status, 3)
    addPlayButton(layer, win)

    director:replaceScene(scene)
    Screen.scene = scene
    log(LOG_INFO, "first screen shown")
end

local ok, err = pcall(build)
if not ok then
    log(LOG_ERROR, "the first screen could not be built: " .. tostring(err))
    return
end

App.addListener(function(command)
    local status = statusFor[command]
    if status then setStatus(status()) end
end)

-- The scripts were already told the app is ready by the time a listener could be added.
if App.context then setStatus(statusFor.APP_CONTEXT_READY()) end
