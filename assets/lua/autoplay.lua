-- Whether the scripts play for the player: headless runs sign in and play by themselves; the
-- debug key "autoplay" set to "off" leaves both to the player (the desktop window does this).

local Autoplay = {}

function Autoplay.isOn()
    return LuaBridge:getDebugKey("autoplay") ~= "off"
end

return Autoplay
