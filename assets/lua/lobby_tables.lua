-- The lobby's tables, asked of the web service ("/api/lobby_tables/") with the session's
-- player id and token. The answer comes from outside, so every member is checked before the
-- lobby shows any of it: one bad table makes the whole answer a failure the player can retry.

local PATH = "/api/lobby_tables/"
local MAX_TABLES = 500
local MAX_NAME_BYTES = 40
local MAX_SEATS = 10
-- A table id goes back to the native side as a 32-bit integer.
local MAX_TABLE_ID = 2147483647
-- Amounts beyond this lose whole chips in a script's numbers.
local MAX_AMOUNT = 2 ^ 53

local Tables = { token = nil }

local log = require("lua.log").named("lobby_tables")

local function urlEncode(text)
    return (string.gsub(text, "[^%w%-%._~]", function(c) return string.format("%%%02X", string.byte(c)) end))
end

local function isWholeNumber(value, low, high)
    return type(value) == "number" and value == math.floor(value) and value >= low and value <= high
end

-- A JSON array decodes to a table keyed 1..n and nothing else; an object has other keys.
local function isList(value)
    if type(value) ~= "table" then return false end
    local count = 0
    for _ in pairs(value) do count = count + 1 end
    return count == #value
end

-- The table as the lobby shows it, or nil and the member that is wrong.
local function checkedTable(entry)
    if type(entry) ~= "table" then return nil, "not an object" end
    if not isWholeNumber(entry.table_id, 1, MAX_TABLE_ID) then return nil, "table_id" end
    if type(entry.name) ~= "string" or #entry.name == 0 or #entry.name > MAX_NAME_BYTES then return nil, "name" end
    if not isWholeNumber(entry.small, 1, MAX_AMOUNT) then return nil, "small" end
    if not isWholeNumber(entry.big, entry.small, MAX_AMOUNT) then return nil, "big" end
    if not isWholeNumber(entry.max_players, 2, MAX_SEATS) then return nil, "max_players" end
    if not isWholeNumber(entry.seated, 0, entry.max_players) then return nil, "seated" end
    return {
        id = entry.table_id,
        name = entry.name,
        small = entry.small,
        big = entry.big,
        stakes = LuaBridge:formatChipAmount(entry.small) .. "/" .. LuaBridge:formatChipAmount(entry.big),
        seated = entry.seated,
        seats = entry.max_players,
    }
end

-- The tables of the web service's answer, or nil and what the player should read.
function Tables.parse(text)
    local ok, answer = pcall(cjson.decode, text)
    if not ok or type(answer) ~= "table" then return nil, "The lobby sent an answer that is not JSON." end
    if answer.result ~= "success" then
        local reason = answer.error or (answer.status_code and answer.status_code ~= 0 and "HTTP " .. tostring(answer.status_code))
            or (answer.err_code and answer.err_code ~= 0 and "no connection") or tostring(answer.result)
        return nil, "The lobby is not available (" .. tostring(reason) .. ")."
    end
    if not isList(answer.tables) or #answer.tables > MAX_TABLES then
        return nil, "The lobby sent no list of tables."
    end
    local tables, seen = {}, {}
    for i, entry in ipairs(answer.tables) do
        local checked, wrong = checkedTable(entry)
        if checked and seen[checked.id] then checked, wrong = nil, "table_id" end
        if not checked then
            return nil, "The lobby sent a table it cannot show (table " .. i .. ": " .. wrong .. ")."
        end
        seen[checked.id] = true
        tables[i] = checked
    end
    return tables
end

-- The stakes of the tables, each once, lowest first: the lobby's strip.
function Tables.stakesOf(tables)
    local byText, list = {}, {}
    for _, entry in ipairs(tables) do
        if not byText[entry.stakes] then
            byText[entry.stakes] = entry
            list[#list + 1] = entry
        end
    end
    table.sort(list, function(a, b) return a.big < b.big or (a.big == b.big and a.small < b.small) end)
    local stakes = {}
    for i, entry in ipairs(list) do stakes[i] = entry.stakes end
    return stakes
end

-- Asks for the tables; onTables(tables) or onFailure(message) follows, once.
function Tables.fetch(onTables, onFailure)
    local player = LuaBridge:getPlayerID()
    if player == "" or Tables.token == nil then
        onFailure("Sign in to see the tables.")
        return
    end
    log.info("asking for the tables")
    local form = "uid=" .. urlEncode(player) .. "&token=" .. urlEncode(Tables.token)
    LuaBridge:makePersistRequest(PATH, form, function(text)
        local tables, failure = Tables.parse(text)
        if tables then
            log.info(#tables .. " tables received")
            onTables(tables)
        else
            log.error("no tables: " .. failure)
            onFailure(failure)
        end
    end)
end

-- Every sign-in answer carries the session's token; the lobby's requests need it.
local function rememberToken(data)
    local profile = type(data) == "table" and data.result == "success" and data.profile
    if type(profile) == "table" and type(profile.auth_token) == "string" then
        Tables.token = profile.auth_token
    end
end

App.addListener(function(command, data)
    if command == "AUTHENTICATION_COMPLETE" then rememberToken(data) end
end)

return Tables
