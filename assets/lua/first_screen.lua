-- The app's shell: its one scene, `require("lua.first_screen").scene`, with the backdrop that every screen sits
-- on. The screens (landing, lobby, table) add their layers to this scene, each at its own z.
-- init.lua loads this file once the splash has been drawn; the scene replaces the splash on the
-- next frame.

-- The splash image's left edge is a plain gradient: stretched over the window it gives the
-- screens the splash's own colours.
local SPLASH_IMAGE = "androidSplash.png"
local SPLASH_EDGE_WIDTH = 8
local SPLASH_HEIGHT = 768
local BACKDROP_Z = -1

local log = require("lua.log").named("first_screen")

local Screen = {}

local function addBackdrop(layer, win)
    local strip = Sprite:create(SPLASH_IMAGE, Rect(0, 0, SPLASH_EDGE_WIDTH, SPLASH_HEIGHT))
    if strip == nil then
        log.error(SPLASH_IMAGE .. " is missing; the backdrop is left out")
        return
    end
    strip:setAnchorPoint(Point(0, 0))
    strip:setPosition(0, 0)
    strip:setScaleX(win.width / SPLASH_EDGE_WIDTH)
    strip:setScaleY(win.height / SPLASH_HEIGHT)
    layer:addChild(strip, BACKDROP_Z)
end

local function build()
    local director = Director:getInstance()
    local scene = Scene:create()
    local layer = Layer:create()
    scene:addChild(layer, BACKDROP_Z)
    addBackdrop(layer, director:getWinSize())
    director:replaceScene(scene)
    Screen.scene = scene
    log.info("first screen shown")
end

local ok, err = pcall(build)
if not ok then
    log.error("the first screen could not be built: " .. tostring(err))
end

return Screen
