-- The demo's one way into the native log. Each module names itself once:
--     local log = require("lua.log").named("table_chat")
--     log.info("chat from " .. name)   --> "table_chat: chat from ..."
-- and log.error, log.debug likewise; the module itself logs lines without a name.

-- The native log's levels, as MFLog takes them.
local ERROR, INFO, DEBUG = 3, 6, 7

local function logger(head)
    return {
        info = function(text) LuaBridge:log(INFO, head .. tostring(text)) end,
        error = function(text) LuaBridge:log(ERROR, head .. tostring(text)) end,
        debug = function(text) LuaBridge:log(DEBUG, head .. tostring(text)) end,
    }
end

local Log = logger("")

function Log.named(name)
    return logger(name .. ": ")
end

return Log
