-- First script of the app. It registers the one command handler the native core talks to,
-- answers the constant lookups of the Java side, and lets the other script files listen to
-- the commands through App.addListener. The screens themselves live in the files it loads.

local log = require("lua.log")

-- Kept from the start, so a script that later reuses the name `debug` cannot take it away.
local traceback = debug.traceback

local function withStack(err)
    return traceback(tostring(err), 2)
end

-- Runs fn(...) protected; a failure answers false and the error with the stack it was raised on.
local function protected(fn, ...)
    local args, count = { ... }, select("#", ...)
    return xpcall(function() return fn(unpack(args, 1, count)) end, withStack)
end

App = App or {}
App.listeners = App.listeners or {}
App.lastCommand = nil
App.context = nil

-- Constants the Java side may ask for through getConstantValue.
App.constants = App.constants or {
    script_version = "1",
    platform = PLATFORM or "android",
}

-- fn(command, data) is called for every command, in the order the listeners were added;
-- data is the decoded payload, or nil when the command had none.
-- The module whose top level is running: its listeners go with it when it is loaded again.
local loadingOwner = nil
local listenerOwners = setmetatable({}, { __mode = "k" })

function App.addListener(fn)
    if type(fn) ~= "function" then
        log.error("App.addListener expects a function, got " .. type(fn))
        return false
    end
    App.listeners[#App.listeners + 1] = fn
    listenerOwners[fn] = loadingOwner
    return true
end

local function removeListenersOf(owner)
    for i = #App.listeners, 1, -1 do
        if listenerOwners[App.listeners[i]] == owner then table.remove(App.listeners, i) end
    end
end

local function handListenersOver(from, to)
    for _, fn in ipairs(App.listeners) do
        if listenerOwners[fn] == from then listenerOwners[fn] = to end
    end
end

-- A module loaded by another one's require owns its own listeners, not the requiring module.
-- Lua's own require is kept once, so a second start of this file does not wrap it twice.
package.plainRequire = package.plainRequire or require
local plainRequire = package.plainRequire
function require(moduleName)
    local loaded = package.loaded[moduleName]
    if loaded then return loaded end
    local outer = loadingOwner
    loadingOwner = moduleName
    local result = plainRequire(moduleName)
    loadingOwner = outer
    return result
end

function App.removeListener(fn)
    for i = #App.listeners, 1, -1 do
        if App.listeners[i] == fn then
            table.remove(App.listeners, i)
            return true
        end
    end
    return false
end

local function notifyListeners(command, data)
    -- A copy, so a listener that adds or removes listeners does not upset this round.
    local listeners = {}
    for i, fn in ipairs(App.listeners) do listeners[i] = fn end
    for _, fn in ipairs(listeners) do
        local ok, err = protected(fn, command, data)
        if not ok then
            log.error("[LUA ERROR] init.lua: listener failed on " .. command .. ": " .. tostring(err))
        end
    end
end

-- Table states can be long and come often; the log keeps their start.
local LOGGED_TEXT_LIMIT = 2000

-- Credentials travel in some payloads (the sign-in answer's auth token); they never reach the log.
local SECRET_KEY_PARTS = { "token", "password", "secret" }

local function isSecretKey(key)
    key = key:lower()
    for _, part in ipairs(SECRET_KEY_PARTS) do
        if key:find(part, 1, true) then return true end
    end
    return false
end

-- The text with the string value of every secret member replaced by "***". With a limit,
-- the scan stops once more than that many bytes are made: the rest would be cut off anyway.
local function redacted(text, limit)
    local pieces, pos, made = {}, 1, 0
    while not limit or made <= limit do
        local _, valueStart, key = text:find('"([%w_]+)"%s*:%s*"', pos)
        if not valueStart then break end
        -- The closing quote: the next one that no backslash escapes.
        local i = valueStart + 1
        while true do
            i = text:find('["\\]', i) or #text + 1
            if text:sub(i, i) ~= "\\" then break end
            i = i + 2
        end
        local value = isSecretKey(key) and "***" or text:sub(valueStart + 1, i - 1)
        pieces[#pieces + 1] = text:sub(pos, valueStart)
        pieces[#pieces + 1] = value
        made = made + (valueStart - pos + 1) + #value
        pos = i
    end
    pieces[#pieces + 1] = text:sub(pos)
    return table.concat(pieces)
end

local function summary(text)
    text = redacted(text, LOGGED_TEXT_LIMIT)
    if #text > LOGGED_TEXT_LIMIT then return text:sub(1, LOGGED_TEXT_LIMIT) .. "..." end
    return text
end

local function decodeCommand(text)
    local ok, decoded = pcall(cjson.decode, text)
    if not ok or type(decoded) ~= "table" then
        log.error("init.lua: command text is not JSON: " .. summary(tostring(text)))
        return nil
    end
    return decoded
end

-- Script-side events between the demo's modules (lower-case names, so they never clash with
-- the native commands): the listeners hear them like commands, with the given data.
function App.post(event, data)
    notifyListeners(event, data)
end

local function handleCommand(text)
    local decoded = decodeCommand(text)
    if not decoded then return end
    local command = tostring(decoded.message)
    local data = decoded.data
    log.info("Lua command received: " .. command .. " " .. summary(text))
    App.lastCommand = command
    if command == "APP_CONTEXT_READY" and type(data) == "table" then
        App.context = data
    end
    notifyListeners(command, data)
end

-- The native core's one way into the scripts: a command that fails is logged with its stack.
function App.handleCommand(text)
    local ok, err = protected(handleCommand, text)
    if not ok then log.error("[LUA ERROR] init.lua: command failed: " .. tostring(err)) end
end

function getConstantValue(key)
    local value = App.constants[key]
    if value == nil then return "" end
    return value
end

LuaBridge:registerBridgeMessageHandler(App.handleCommand)
log.info("lua/init.lua: command handler registered")

-- The module's chunk through the module searchers; nil and why when it is missing or does
-- not compile (the text then names the file and line).
local function findChunk(moduleName)
    for _, loader in ipairs(package.loaders) do
        local found, chunk = pcall(loader, moduleName)
        if not found then return nil, tostring(chunk), true end
        if type(chunk) == "function" then return chunk end
    end
    return nil, moduleName .. " is not present", false
end

-- Runs a module's chunk with its listeners owned by `owner`.
local function runChunk(chunk, moduleName, owner)
    local outer = loadingOwner
    loadingOwner = owner
    local ok, result = protected(chunk, moduleName)
    loadingOwner = outer
    return ok, result
end

-- Loads one optional script file through the engine's file lookup and the module searchers.
-- A missing file is noted and skipped; one that fails to compile or run is logged, and the
-- rest of the start-up goes on.
local function loadOptional(moduleName)
    if package.loaded[moduleName] then return true end
    local chunk, why, broken = findChunk(moduleName)
    if not chunk then
        if broken then
            log.error("[LUA ERROR] init.lua: " .. moduleName .. " does not compile: " .. why)
        else
            log.debug("init.lua: " .. why)
        end
        return false
    end
    local ok, result = runChunk(chunk, moduleName, moduleName)
    if not ok then
        log.error("[LUA ERROR] init.lua: " .. moduleName .. " failed: " .. tostring(result))
        return false
    end
    package.loaded[moduleName] = result == nil and true or result
    log.info("init.lua: loaded " .. moduleName)
    return true
end

-- Reloading a changed module while the app runs (the native core calls this when the debug
-- key "watch" is on). The protocol, for a module that returns a table:
--   * its file runs again as a whole; the listeners it adds replace those of its old version;
--   * if the new table has `reload(old)`, that is called with the running version's table
--     before the new one takes over: it takes what it keeps (its state) from `old`, and lets go
--     of, or builds again, what the old one drew;
--   * the old table then forwards to the new one, so a module that holds it from require sees
--     the new version.
-- A file that does not compile, fails to run, or whose reload fails changes nothing: the old
-- version, with its listeners, stays, and the error is raised for the native side to report.
local function forwardTo(old, new)
    if type(old) ~= "table" or type(new) ~= "table" or old == new or getmetatable(old) ~= nil then return end
    for key in pairs(old) do old[key] = nil end
    setmetatable(old, { __index = new, __newindex = new })
end

-- The error's first line (where it was raised) with a note of what was kept, then its traceback.
local function notReloaded(err, path)
    local first, rest = tostring(err):match("^([^\n]*)(.*)$")
    return first .. " (" .. path .. " not reloaded: the running version stays)" .. rest
end

function reloadScriptModule(moduleName, path)
    if moduleName == "lua.init" then
        log.info("init.lua: lua/init.lua changed; it runs once, at start: restart the app to load it")
        return false
    end
    local old = package.loaded[moduleName]
    if old == nil then
        log.info("init.lua: " .. path .. " changed; no module loaded it, so nothing is reloaded")
        return false
    end
    local chunk, why = findChunk(moduleName)
    if not chunk then error(notReloaded(why, path), 0) end
    local newOwner = {}
    local ok, new = runChunk(chunk, moduleName, newOwner)
    if ok and type(new) == "table" and type(new.reload) == "function" then
        local reloaded, err = protected(new.reload, old)
        if not reloaded then ok, new = false, err end
    end
    if not ok then
        removeListenersOf(newOwner)
        error(notReloaded(new, path), 0)
    end
    removeListenersOf(moduleName)
    handListenersOver(newOwner, moduleName)
    if new == nil then new = true end
    forwardTo(old, new)
    package.loaded[moduleName] = new
    return true
end

App.loadOptional = loadOptional

loadOptional("lua.session_flow")
loadOptional("lua.first_screen")
loadOptional("lua.table_chat")
loadOptional("lua.sign_in_banner")
loadOptional("lua.screens.table")
loadOptional("lua.lobby_flow")
loadOptional("lua.screens.action_bar")
loadOptional("lua.screens.landing")
loadOptional("lua.table_events")
loadOptional("lua.connection_banner")
loadOptional("lua.back_key")
loadOptional("lua.pause_resume")
loadOptional("lua.table_reconnect")
loadOptional("lua.hand_history")
loadOptional("lua.screens.hand_history")
loadOptional("lua.screens.pre_actions")
loadOptional("lua.screens.seat_controls")
loadOptional("lua.screens.rebuy_offer")

log.info("lua/init.lua has run")
