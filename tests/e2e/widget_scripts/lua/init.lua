-- First script of the widget scenarios that the end-to-end tests run in the real app: a plain
-- scene, and the scenario named by the debug key "widget_scenario" (a module beside this one).

local LOG_INFO = 6
local LOG_ERROR = 3

local function log(level, text)
    LuaBridge:log(level, "widget_scripts: " .. text)
end

LuaBridge:registerBridgeMessageHandler(function() end)

local BACKGROUND = Color4B(0, 0, 160, 255)

local director = Director:getInstance()
local scene = Scene:create()
local win = director:getWinSize()
scene:addChild(LayerColor:create(BACKGROUND, win.width, win.height))
director:replaceScene(scene)

local name = LuaBridge:getDebugKey("widget_scenario")
local ok, scenario = pcall(require, "lua." .. name)
if not ok then
    log(LOG_ERROR, "no scenario " .. name .. ": " .. tostring(scenario))
    return
end

-- The scenario's steps run on the frames it names, counted from this script's own.
local firstFrame = director:getTotalFrames()
local steps = scenario.steps(scene, log)
local nextStep = 1
local entry
entry = ScriptScheduler:scheduleScriptFunc(function()
    local frame = director:getTotalFrames() - firstFrame
    while steps[nextStep] and steps[nextStep].frame <= frame do
        steps[nextStep].run()
        nextStep = nextStep + 1
    end
    if not steps[nextStep] then ScriptScheduler:unscheduleScriptEntry(entry) end
end, 0, false)
log(LOG_INFO, "scenario " .. name .. " started")
