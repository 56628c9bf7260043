-- The scene the screens put their layers on: the shell's own once it is built (lua/first_screen.lua),
-- the running one before that.
local FirstScreen = require("lua.first_screen")

return function()
    return FirstScreen.scene or Director:getInstance():getRunningScene()
end
